#include "console/report/SaleSheetReports.h"

#include "console/report/LetterheadBlock.h"
#include "console/report/PaymentQr.h"
#include "console/report/RichTextBlock.h"
#include "console/report/SignatureBlock.h"
#include "console/report/TableRowBlock.h"
#include "db/DataSet.h"
#include "host/PrintedTotals.h"

#include <QDate>
#include <QHash>
#include <QLocale>

namespace console {

namespace {

using Blocks = std::vector<std::unique_ptr<ReportBlock>>;

// Reads one column of a dataset by name without moving its cursor; a column
// the dataset lacks reads as empty.
class Column {
public:
    Column(const db::DataSet& ds, const char* name) : m_ds(ds)
    {
        const db::Field* f = ds.findField(QString::fromLatin1(name));
        m_index = f ? f->index() : -1;
    }
    // As the field shows it, by its display format.
    QString text(int row) const { return m_index < 0 ? QString() : m_ds.displayTextAt(row, m_index); }
    QVariant value(int row) const { return m_index < 0 ? QVariant() : m_ds.valueAt(row, m_index); }

private:
    const db::DataSet& m_ds;
    int m_index;
};

QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

// Lines of an address block, empty ones left out.
QString lines(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << esc(p.trimmed());
    return kept.join(QStringLiteral("<br>"));
}

// "PIB: 100200300"; a value that names its label itself ("PIB 100200300")
// goes as it is, and an empty one gives no line.
QString labelled(const QString& label, const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v.startsWith(label, Qt::CaseInsensitive))
        return v;
    return label + QStringLiteral(": ") + v;
}

// The parts that are there, on one line.
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QStringLiteral(" · "));
}

QString zipAndCity(const SaleSheetReportTexts& t)
{
    return (t.partnerZip.trimmed() + QLatin1Char(' ') + t.partnerCity.trimmed()).trimmed();
}

// The top of the first page: the shop on the left, the document's name,
// number and date on the right.
std::unique_ptr<ReportBlock> letterhead(const CompanyInfo& company, const QString& heading, const QString& reference,
                                        const QString& date)
{
    const QString shop = lines({company.address, company.zipAndCity(),
                                joined({labelled(QStringLiteral("PIB"), company.taxNumber),
                                        labelled(QStringLiteral("MB"), company.registration)}),
                                joined({labelled(QStringLiteral("Tel"), company.phone), company.email, company.web}),
                                labelled(QStringLiteral("Tekući račun"), company.bankAccount)});
    QString right = QStringLiteral("<p align=\"right\" style=\"font-size:14pt; font-weight:bold;\">%1</p>").arg(esc(heading));
    if (!reference.isEmpty())
        right += QStringLiteral("<p align=\"right\" style=\"font-size:10pt;\">%1</p>").arg(esc(reference));
    right += QStringLiteral("<p align=\"right\" style=\"font-size:10pt;\">Datum: %1</p>").arg(esc(date));
    return std::make_unique<LetterheadBlock>(company.logo,
        QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                       "<td width=\"55%\" valign=\"top\"><p style=\"font-size:13pt; font-weight:bold;\">%1</p>"
                       "<p style=\"font-size:8pt; color:#333333;\">%2</p></td>"
                       "<td width=\"45%\" valign=\"top\">%3</td></tr></table>")
            .arg(esc(company.name), shop, right));
}

// The customer, as on the envelope, with the codes that identify them; on
// the right who issued the document.
std::unique_ptr<ReportBlock> partnerBlock(const SaleSheetReportTexts& t, const QString& partnerCaption,
                                          const QString& issuedBy, const QString& comment)
{
    const QString address = lines({t.partnerAddress, zipAndCity(t)});
    // The partner's code is its tax number and its number the registration
    // number, as a customer is named on Serbian business papers.
    const QString codes = lines({labelled(QStringLiteral("PIB"), t.partnerCode), labelled(QStringLiteral("MB"), t.partnerNumber),
                                 labelled(QStringLiteral("E-pošta"), t.partnerEmail)});
    QString right;
    if (!issuedBy.trimmed().isEmpty())
        right += QStringLiteral("<p align=\"right\">Izdao: %1</p>").arg(esc(issuedBy.trimmed()));
    if (!comment.trimmed().isEmpty())
        right += QStringLiteral("<p align=\"right\" style=\"font-size:8pt;\">Napomena: %1</p>").arg(esc(comment.trimmed()));
    return std::make_unique<RichTextBlock>(
        QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                       "<td width=\"55%\" valign=\"top\">"
                       "<table width=\"92%\" cellspacing=\"0\" cellpadding=\"6\" border=\"1\" "
                       "style=\"border-color:#9aa0a6; border-style:solid; border-collapse:collapse;\"><tr><td>"
                       "<p style=\"font-size:7pt; color:#555555;\">%1</p>"
                       "<p style=\"font-size:10pt; font-weight:bold;\">%2</p>"
                       "<p>%3</p><p style=\"font-size:7.5pt; color:#333333;\">%4</p></td></tr></table></td>"
                       "<td width=\"45%\" valign=\"top\">%5</td></tr></table>")
            .arg(partnerCaption, esc(t.partnerName.trimmed()), address, codes, right));
}

QString frameReference(const SaleSheetReportTexts& t)
{
    return t.date.isEmpty() ? t.title : t.title + QStringLiteral("  ·  ") + t.date;
}

QString comment(db::DataSet& sheet)
{
    const db::Field* f = sheet.findField(QStringLiteral("comment"));
    return f ? f->asString() : QString();
}

QString issuedBy(const db::DataSet& doc)
{
    return doc.isEmpty() ? QString() : Column(doc, "ResponsiblePerson").text(0);
}

// The items' quantity is a number of pieces on both documents.
QString quantityTitle()
{
    return QStringLiteral("Kol. (kom)");
}

// An amount handed over as text, as it was formatted for print: with the
// locale's decimal point, or with a full stop.
double amountOf(const QString& text)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? v : QLocale::c().toDouble(text.trimmed());
}

// Under the lines: the total without tax, the tax of each rate, the total
// with tax, the advance and what is left to pay, every figure from the lines
// as printed. With one rate the base is the total without tax; with more,
// each rate names its own base.
std::unique_ptr<ReportBlock> totalsBlock(const host::PrintedTotals& totals)
{
    const auto row = [](const QString& label, qint64 cents, bool strong = false) {
        const QString style = strong ? QStringLiteral(" style=\"font-size:10pt; font-weight:bold;\"") : QString();
        return QStringLiteral("<tr><td%1>%2:</td><td align=\"right\"%1>%3</td></tr>")
            .arg(style, esc(label), esc(host::PrintedTotals::text(cents)));
    };
    QString rows = row(QStringLiteral("Ukupno bez PDV-a"), totals.totalWithoutTax());
    const bool several = totals.rates().size() > 1;
    for (const host::PrintedTotals::Rate& r : totals.rates()) {
        QString label = QStringLiteral("PDV ") + host::PrintedTotals::rateText(r.percent);
        if (several)
            label += QStringLiteral(" na osnovicu ") + host::PrintedTotals::text(r.base);
        rows += row(label, r.tax);
    }
    rows += row(QStringLiteral("Ukupno sa PDV-om"), totals.totalWithTax());
    rows += row(QStringLiteral("Avans"), totals.advance());
    rows += row(QStringLiteral("Za uplatu"), totals.amountDue(), true);
    return std::make_unique<RichTextBlock>(
        QStringLiteral("<table align=\"right\" cellspacing=\"0\" cellpadding=\"3\">%1</table>").arg(rows));
}

} // namespace

ReportPaginator SaleSheetReports::document(const CompanyInfo& company, const SaleSheetReportTexts& texts, db::DataSet& doc,
                                           db::DataSet& items, db::DataSet& sheet)
{
    Blocks blocks;
    blocks.push_back(letterhead(company, texts.title, QString(), texts.date));
    blocks.push_back(std::make_unique<SpacerBlock>(5));
    blocks.push_back(partnerBlock(texts, QStringLiteral("KUPAC"), issuedBy(doc), comment(sheet)));
    blocks.push_back(std::make_unique<SpacerBlock>(6));

    const auto columns = std::make_shared<const QVector<ReportColumn>>(QVector<ReportColumn>{
        {QStringLiteral("R.br."), 0.06, Qt::AlignRight},
        {QStringLiteral("Naziv"), 0.21, Qt::AlignLeft},
        {QStringLiteral("Širina (cm)"), 0.07, Qt::AlignRight},
        {QStringLiteral("Visina (cm)"), 0.07, Qt::AlignRight},
        {quantityTitle(), 0.07, Qt::AlignRight},
        {QStringLiteral("Površina (m²)"), 0.09, Qt::AlignRight},
        {QStringLiteral("Cena +PDV"), 0.09, Qt::AlignRight},
        {QStringLiteral("PDV"), 0.06, Qt::AlignRight},
        {QStringLiteral("Iznos sa PDV"), 0.10, Qt::AlignRight},
        {QStringLiteral("Boja"), 0.07, Qt::AlignLeft},
        {QStringLiteral("Napomena"), 0.11, Qt::AlignLeft},
    });
    auto header = TableRowBlock::header(columns);
    header->keepWithNext = true;
    ReportBlock* headerBlock = header.get();
    blocks.push_back(std::move(header));

    const Column name(items, "Name"), width(items, "Width"), height(items, "Height"), quantity(items, "Quantity"),
        area(items, "Area"), price(items, "Price"), amount(items, "Price2"), tax(items, "Tax"), color(items, "Color"),
        note(items, "Description");
    host::PrintedTotals totals;
    for (int r = 0; r < items.recordCount(); ++r) {
        const double rate = tax.value(r).toDouble();
        auto row = std::make_unique<TableRowBlock>(
            columns,
            QStringList{QString::number(r + 1) + QLatin1Char('.'), name.text(r), width.text(r), height.text(r), quantity.text(r),
                        area.text(r), price.text(r), host::PrintedTotals::rateText(rate), amount.text(r), color.text(r),
                        note.text(r)},
            TableRowBlock::Style::Plain);
        row->repeatedHeader = headerBlock;
        blocks.push_back(std::move(row));
        totals.addLine(amount.value(r).toDouble(), rate);
    }
    if (items.recordCount() == 0)
        blocks.push_back(std::make_unique<TableRowBlock>(columns, QStringList{QString(), QStringLiteral("Nema stavki.")},
                                                         TableRowBlock::Style::Plain));
    totals.setAdvance(amountOf(texts.advPayment));

    blocks.push_back(std::make_unique<SpacerBlock>(3));
    blocks.back()->keepWithNext = true;
    blocks.push_back(totalsBlock(totals));
    blocks.back()->keepWithNext = true;
    // With the shop's account set, the customer pays by scanning the code.
    if (auto qr = PaymentQr::block(company, texts.amountDue, doc.isEmpty() ? QString() : Column(doc, "OtpremnicaName").text(0))) {
        blocks.push_back(std::move(qr));
        blocks.back()->keepWithNext = true;
    }
    blocks.push_back(std::make_unique<SignatureBlock>(
        QVector<SignatureBlock::Line>{{QStringLiteral("Izdao"), issuedBy(doc)}, {QStringLiteral("Primio"), QString()}}));

    return ReportPaginator(std::move(blocks), {company.name, frameReference(texts), frameReference(texts)});
}

ReportPaginator SaleSheetReports::workErrand(const CompanyInfo& company, const SaleSheetReportTexts& texts, db::DataSet& doc,
                                             db::DataSet& items, db::DataSet& workErrand, db::DataSet& sheet)
{
    // Once the work order has been made it carries its own number and date;
    // the sheet it comes from stays named under them, and its date in the
    // page footer.
    const QString errandNumber = doc.isEmpty() ? QString() : Column(doc, "ErrandNumber").text(0).trimmed();
    const QDate errandDate = doc.isEmpty() ? QDate() : Column(doc, "ErrandDate").value(0).toDate();
    const QString heading = errandNumber.isEmpty() ? QStringLiteral("Radni nalog") : QStringLiteral("Radni nalog ") + errandNumber;
    const QString date = errandDate.isValid() ? errandDate.toString(QStringLiteral("dd.MM.yyyy")) : texts.date;
    Blocks blocks;
    blocks.push_back(letterhead(company, heading, texts.title, date));
    blocks.push_back(std::make_unique<SpacerBlock>(5));
    blocks.push_back(partnerBlock(texts, QStringLiteral("NARUČILAC"), issuedBy(doc), comment(sheet)));
    blocks.push_back(std::make_unique<SpacerBlock>(6));

    const auto columns = std::make_shared<const QVector<ReportColumn>>(QVector<ReportColumn>{
        {QStringLiteral("R.br."), 0.06, Qt::AlignRight},
        {QStringLiteral("Proizvod / materijal"), 0.30, Qt::AlignLeft},
        {QStringLiteral("Širina (cm)"), 0.09, Qt::AlignRight},
        {QStringLiteral("Visina (cm)"), 0.09, Qt::AlignRight},
        {quantityTitle(), 0.08, Qt::AlignRight},
        {QStringLiteral("Količina materijala"), 0.11, Qt::AlignRight},
        {QStringLiteral("J. m."), 0.06, Qt::AlignLeft},
        {QStringLiteral("Boja"), 0.09, Qt::AlignLeft},
        {QStringLiteral("Napomena"), 0.12, Qt::AlignLeft},
    });
    auto header = TableRowBlock::header(columns);
    header->keepWithNext = true;
    ReportBlock* headerBlock = header.get();
    blocks.push_back(std::move(header));

    // The lines of each item, in their order.
    const Column lineItem(workErrand, "ID"), lineName(workErrand, "Name"), lineQuantity(workErrand, "Quantity"),
        lineUnit(workErrand, "Unit");
    QHash<qint64, QVector<int>> linesOfItem;
    for (int r = 0; r < workErrand.recordCount(); ++r)
        linesOfItem[lineItem.value(r).toLongLong()].append(r);

    const Column id(items, "ID"), name(items, "Name"), width(items, "Width"), height(items, "Height"),
        quantity(items, "Quantity"), color(items, "Color"), note(items, "Description");
    for (int r = 0; r < items.recordCount(); ++r) {
        const QVector<int> itemLines = linesOfItem.value(id.value(r).toLongLong());
        auto row = std::make_unique<TableRowBlock>(
            columns,
            QStringList{QString::number(r + 1) + QLatin1Char('.'), name.text(r), width.text(r), height.text(r),
                        quantity.text(r), QString(), QString(), color.text(r), note.text(r)},
            TableRowBlock::Style::Group);
        row->repeatedHeader = headerBlock;
        // An item and its materials stand on one page where they fit on one:
        // the workshop reads a material under the item it is for.
        row->keepWithNext = !itemLines.isEmpty();
        blocks.push_back(std::move(row));
        for (qsizetype k = 0; k < itemLines.size(); ++k) {
            const int l = itemLines[k];
            auto line = std::make_unique<TableRowBlock>(
                columns, QStringList{QString(), lineName.text(l), QString(), QString(), QString(), lineQuantity.text(l),
                                     lineUnit.text(l)},
                TableRowBlock::Style::Plain);
            line->setIndentedColumn(1);
            line->repeatedHeader = headerBlock;
            line->keepWithNext = k + 1 < itemLines.size();
            blocks.push_back(std::move(line));
        }
    }
    if (items.recordCount() == 0)
        blocks.push_back(std::make_unique<TableRowBlock>(columns, QStringList{QString(), QStringLiteral("Nema stavki.")},
                                                         TableRowBlock::Style::Plain));

    blocks.push_back(std::make_unique<SpacerBlock>(4));
    blocks.back()->keepWithNext = true;
    blocks.push_back(std::make_unique<SignatureBlock>(
        QVector<SignatureBlock::Line>{{QStringLiteral("Nalog izdao"), issuedBy(doc)}, {QStringLiteral("Nalog primio"), QString()}}));

    const QString reference = heading + QStringLiteral("  ·  ") + frameReference(texts);
    return ReportPaginator(std::move(blocks), {company.name, reference, reference});
}

} // namespace console
