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
        {"All Pages", QStringLiteral("Sve strane")},
        {"Even Pages", QStringLiteral("Parne strane")},
        {"Odd Pages", QStringLiteral("Neparne strane")},
        {"Page Set:", QStringLiteral("Strane:")},
        {"Pages", QStringLiteral("Strane")},
        {"Print range", QStringLiteral("Opseg štampe")},
        {"Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
         QStringLiteral("Navedite strane ili opsege odvojene zarezima. Opseg su dva broja spojena crticom, "
                        "na primer 3,5-7,9 štampa strane 3, 5, 6, 7 i 9.")},
        {"Copies:", QStringLiteral("Primerci:")},
        {"Options", QStringLiteral("Opcije")},
        {"Output Settings", QStringLiteral("Izlaz")},
        {"Color Mode", QStringLiteral("Boje")},
        {"Color", QStringLiteral("U boji")},
        {"Grayscale", QStringLiteral("Nijanse sive")},
        {"Double Sided Printing", QStringLiteral("Obostrana štampa")},
        {"Off", QStringLiteral("Isključeno")},
        {"Long side binding", QStringLiteral("Povez po dužoj ivici")},
        {"Short side binding", QStringLiteral("Povez po kraćoj ivici")},
        {"Printer", QStringLiteral("Štampač")},
        {"&Name:", QStringLiteral("&Naziv:")},
        {"P&roperties", QStringLiteral("&Svojstva")},
        {"Location:", QStringLiteral("Lokacija:")},
        {"Preview", QStringLiteral("Pregled")},
        {"Type:", QStringLiteral("Vrsta:")},
        {"Output &file:", QStringLiteral("Izlazna &datoteka:")},
        {"Local file", QStringLiteral("Lokalna datoteka")},
        {"Write PDF file", QStringLiteral("Upis PDF datoteke")},
        {"Form", QStringLiteral("Obrazac")},
        {"Paper", QStringLiteral("Papir")},
        {"Page size:", QStringLiteral("Veličina strane:")},
        {"Width:", QStringLiteral("Širina:")},
        {"Height:", QStringLiteral("Visina:")},
        {"Paper source:", QStringLiteral("Izvor papira:")},
        {"Orientation", QStringLiteral("Položaj")},
        {"Reverse landscape", QStringLiteral("Položeno, obrnuto")},
        {"Reverse portrait", QStringLiteral("Uspravno, obrnuto")},
        {"Margins", QStringLiteral("Margine")},
        {"top margin", QStringLiteral("gornja margina")},
        {"bottom margin", QStringLiteral("donja margina")},
        {"left margin", QStringLiteral("leva margina")},
        {"right margin", QStringLiteral("desna margina")},
        {"Page Layout", QStringLiteral("Raspored strana")},
        {"Pages per sheet:", QStringLiteral("Strana po listu:")},
        {"Page order:", QStringLiteral("Redosled strana:")},
        {"Left to Right, Top to Bottom", QStringLiteral("Sleva nadesno, odozgo nadole")},
        {"Left to Right, Bottom to Top", QStringLiteral("Sleva nadesno, odozdo nagore")},
        {"Right to Left, Top to Bottom", QStringLiteral("Zdesna nalevo, odozgo nadole")},
        {"Right to Left, Bottom to Top", QStringLiteral("Zdesna nalevo, odozdo nagore")},
        {"Top to Bottom, Left to Right", QStringLiteral("Odozgo nadole, sleva nadesno")},
        {"Top to Bottom, Right to Left", QStringLiteral("Odozgo nadole, zdesna nalevo")},
        {"Bottom to Top, Left to Right", QStringLiteral("Odozdo nagore, sleva nadesno")},
        {"Bottom to Top, Right to Left", QStringLiteral("Odozdo nagore, zdesna nalevo")},
        {"Custom", QStringLiteral("Prilagođeno")},
        {"Millimeters (mm)", QStringLiteral("Milimetri (mm)")},
        {"Points (pt)", QStringLiteral("Tipografske tačke (pt)")},
        {"Inches (in)", QStringLiteral("Inči (in)")},
        {"Pica (P̸)", QStringLiteral("Pike (P̸)")},
        {"Didot (DD)", QStringLiteral("Didot (DD)")},
        {"Cicero (CC)", QStringLiteral("Cicero (CC)")},
        {"mm", QStringLiteral("mm")},
        {"Scroll Left", QStringLiteral("Pomeri levo")},
        {"Scroll Right", QStringLiteral("Pomeri desno")},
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
        {"Computer", QStringLiteral("Računar")},
        {"Drive", QStringLiteral("Disk")},
        {"Folder", QStringLiteral("Fascikla")},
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
