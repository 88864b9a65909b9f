#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

// Many workstations at once: worker processes (vindra-loadworker, beside the
// running program) that each make sheets with items through the sheet
// commands, take them over and make their work orders, all on one database.

// Product 20 with a minimum area of 0.5 m² and two materials: product 11 and
// one chosen when an item is expanded (product 12).
void SeedMaterialProduct(db::Connection& c);
// The rows the workers need: user 1, partner 1, product 10 sold by area,
// product 11, and the product with materials.
void SeedLoadDatabase(db::Connection& c);

struct LoadOutcome {
    int sheetsMade = 0;
    int errandsMade = 0;
    qint64 retries = 0;       // transactions the workers' connections ran again
    QStringList refusals;     // what a user would have been told, one per refusal
    QStringList failures;     // workers that did not finish as they should
    double seconds = 0;       // from the start signal until the last worker ended
};

// Starts the workers, lets them go at once and waits for all of them. Of a
// URL that names several servers, worker w starts on server w (modulo their
// number) and goes on to the others in turn. during runs once the workers are
// under way, while they work.
LoadOutcome RunLoad(const QString& url, int workers, int sheetsPerWorker, const std::function<void()>& during = {});

// Each server of a cluster's URL on its own, in the URL's order.
QStringList ServerUrls(const QString& url);
// Waits (at most a minute) until every server of the URL has the database and
// the rows of the tables the load writes that the first server has; empty
// when they do, otherwise what differs.
QStringList WaitForServersToAgree(const QString& url);

// What the database shows of the load that must never be: duplicate sheet
// numbers, duplicate errand numbers of one type, a closed sheet without
// exactly one work order, a work order of a sheet that is not closed, rows
// left without their parent. Empty when the database is sound.
QStringList CheckLoadDatabase(db::Connection& c);

// A refusal that shows the engine's own text instead of one of the program's.
// A refusal of the program's own says what happened in Serbian.
bool IsRawEngineText(const QString& message);
