#include "host/SerbianLocale.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTranslator>

namespace host {

namespace {

// The toolkit's texts, by the English source text that its own classes look
// up; our code shows no text that goes through a translation.
const QHash<QByteArray, QString>& qtTexts()
{
    static const QHash<QByteArray, QString> texts{
        // Standard buttons.
        {"OK", QStringLiteral("U redu")},
        {"&OK", QStringLiteral("&U redu")},
        {"Cancel", QStringLiteral("Otkaži")},
        {"&Cancel", QStringLiteral("&Otkaži")},
        {"Save", QStringLiteral("Sačuvaj")},
        {"&Save", QStringLiteral("&Sačuvaj")},
        {"Save All", QStringLiteral("Sačuvaj sve")},
        {"Discard", QStringLiteral("Odbaci")},
        {"Don't Save", QStringLiteral("Nemoj sačuvati")},
        {"Close without Saving", QStringLiteral("Zatvori bez čuvanja")},
        {"&Yes", QStringLiteral("&Da")},
        {"Yes", QStringLiteral("Da")},
        {"Yes to &All", QStringLiteral("Da za &sve")},
        {"&No", QStringLiteral("&Ne")},
        {"No", QStringLiteral("Ne")},
        {"N&o to All", QStringLiteral("N&e za sve")},
        {"Open", QStringLiteral("Otvori")},
        {"&Open", QStringLiteral("&Otvori")},
        {"Close", QStringLiteral("Zatvori")},
        {"&Close", QStringLiteral("&Zatvori")},
        {"Apply", QStringLiteral("Primeni")},
        {"Reset", QStringLiteral("Poništi")},
        {"Restore Defaults", QStringLiteral("Vrati podrazumevano")},
        {"Help", QStringLiteral("Pomoć")},
        {"Abort", QStringLiteral("Prekini")},
        {"Retry", QStringLiteral("Pokušaj ponovo")},
        {"Ignore", QStringLiteral("Zanemari")},
        {"Show Details...", QStringLiteral("Prikaži detalje...")},
        {"Hide Details...", QStringLiteral("Sakrij detalje...")},
        // Context menus of text fields and number fields.
        {"&Undo", QStringLiteral("&Opozovi")},
        {"&Redo", QStringLiteral("&Ponovi")},
        {"Cu&t", QStringLiteral("Ise&ci")},
        {"&Copy", QStringLiteral("&Kopiraj")},
        {"&Paste", QStringLiteral("&Nalepi")},
        {"Delete", QStringLiteral("Obriši")},
        {"Select All", QStringLiteral("Izaberi sve")},
        {"&Select All", QStringLiteral("&Izaberi sve")},
        {"Copy &Link Location", QStringLiteral("Kopiraj adresu &veze")},
        {"&Step up", QStringLiteral("&Povećaj")},
        {"Step &down", QStringLiteral("&Smanji")},
        // The date picker.
        {"Previous Month", QStringLiteral("Prethodni mesec")},
        {"Next Month", QStringLiteral("Sledeći mesec")},
        // Print preview and printing.
        {"Print Preview", QStringLiteral("Pregled pre štampe")},
        {"Next page", QStringLiteral("Sledeća strana")},
        {"Previous page", QStringLiteral("Prethodna strana")},
        {"First page", QStringLiteral("Prva strana")},
        {"Last page", QStringLiteral("Poslednja strana")},
        {"Fit width", QStringLiteral("Po širini")},
        {"Fit page", QStringLiteral("Cela strana")},
        {"Zoom in", QStringLiteral("Uvećaj")},
        {"Zoom out", QStringLiteral("Umanji")},
        {"Portrait", QStringLiteral("Uspravno")},
        {"Landscape", QStringLiteral("Položeno")},
        {"Show single page", QStringLiteral("Jedna strana")},
        {"Show facing pages", QStringLiteral("Dve strane")},
        {"Show overview of all pages", QStringLiteral("Sve strane")},
        {"Print", QStringLiteral("Štampaj")},
        {"&Print", QStringLiteral("Š&tampaj")},
        {"Page setup", QStringLiteral("Podešavanje strane")},
        {"Page Setup", QStringLiteral("Podešavanje strane")},
        {"Export to PDF", QStringLiteral("Izvezi u PDF")},
        {"Copies", QStringLiteral("Primerci")},
        {"Collate", QStringLiteral("Složi po primercima")},
        {"Reverse", QStringLiteral("Obrnutim redom")},
        {"Properties", QStringLiteral("Svojstva")},
        {"&Options >>", QStringLiteral("&Opcije >>")},
        {"&Options <<", QStringLiteral("&Opcije <<")},
        {"Print to File (PDF)", QStringLiteral("Štampaj u datoteku (PDF)")},
        {"Print all", QStringLiteral("Sve strane")},
        {"Pages from", QStringLiteral("Strane od")},
        {"to", QStringLiteral("do")},
        {"Current Page", QStringLiteral("Tekuća strana")},
        {"Selection", QStringLiteral("Izbor")},
        // File dialogs.
        {"Look in:", QStringLiteral("Traži u:")},
        {"File &name:", QStringLiteral("&Naziv datoteke:")},
        {"Files of type:", QStringLiteral("Vrsta datoteka:")},
        {"All Files (*)", QStringLiteral("Sve datoteke (*)")},
        {"Save As", QStringLiteral("Sačuvaj kao")},
        {"Back", QStringLiteral("Nazad")},
        {"Forward", QStringLiteral("Napred")},
        {"Parent Directory", QStringLiteral("Nadređena fascikla")},
        {"Create New Folder", QStringLiteral("Nova fascikla")},
        {"New Folder", QStringLiteral("Nova fascikla")},
        {"List View", QStringLiteral("Spisak")},
        {"Detail View", QStringLiteral("Detalji")},
        {"Name", QStringLiteral("Naziv")},
        {"Size", QStringLiteral("Veličina")},
        {"Type", QStringLiteral("Vrsta")},
        {"Date Modified", QStringLiteral("Izmenjeno")},
        {"&Rename", QStringLiteral("P&reimenuj")},
        {"&Delete", QStringLiteral("&Obriši")},
        {"Show &hidden files", QStringLiteral("Prikaži &skrivene datoteke")},
        {"Directory:", QStringLiteral("Fascikla:")},
    };
    return texts;
}

class SerbianQtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return SerbianQtText(context, sourceText);
    }
};

} // namespace

QLocale SerbianLocale()
{
    return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
}

QString SerbianQtText(const char* context, const char* sourceText)
{
    // Only the toolkit's own classes ask; their names begin with "Q".
    if (!context || context[0] != 'Q' || !sourceText)
        return {};
    return qtTexts().value(QByteArray(sourceText));
}

void UseSerbian()
{
    QLocale::setDefault(SerbianLocale());
    static QPointer<SerbianQtTranslator> translator;
    if (translator || !QCoreApplication::instance())
        return;
    translator = new SerbianQtTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

} // namespace host
