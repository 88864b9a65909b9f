#pragma once

namespace db {
class Connection;
}

// count sheets for the benchmarks, written 500 to a statement: partners 1..500
// and users 1..20 in turn (the caller provides those rows), dates over five
// years from 2020, sheet i named "i/yy", every third one open, the others
// taken over by a user.
void InsertBulkSheets(db::Connection& c, int count);
