// Turns the manual's Markdown pages into the HTML pages and the Qt Help
// project from which qhelpgenerator builds the compressed help and its
// collection. Run at build time: vindra-helpgen MANUAL_DIR OUT_DIR
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

struct Page {
    QString name;  // file name without ".md"
    QString title;
    QStringList headings;
    int depth = 0;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "vindra-helpgen: %s\n", qPrintable(message));
    std::exit(1);
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QList<Page> readContents(const QString& manual)
{
    QList<Page> pages;
    const QStringList lines = readText(manual + QStringLiteral("/sadrzaj.txt")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString name = line.trimmed();
        if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
            continue;
        if (!name.endsWith(QLatin1String(".md")))
            fail(QStringLiteral("not a page: %1").arg(name));
        Page p;
        p.name = name.chopped(3);
        p.depth = line.indexOf(name) > 0 ? 1 : 0;
        pages << p;
    }
    if (pages.isEmpty())
        fail(QStringLiteral("the table of contents is empty"));
    return pages;
}

// A page links to another by its Markdown file; the help holds HTML.
QString linksToHtml(QString text)
{
    static const QRegularExpression link(QStringLiteral("\\]\\(([A-Za-z0-9_-]+)\\.md(#[^)]*)?\\)"));
    return text.replace(link, QStringLiteral("](\\1.html\\2)"));
}

QStringList imagesOf(const QString& text)
{
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    QStringList out;
    for (auto it = image.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Screenshots are taken at a window's full size; on the page they are shown at
// a width that fits beside the contents.
QString fitPictures(QString html, const QString& manual)
{
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
    constexpr int widest = 640;
    QString out;
    qsizetype last = 0;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const int width = QImageReader(manual + QLatin1Char('/') + m.captured(1)).size().width();
        out += html.mid(last, m.capturedStart() - last);
        out += width > widest ? QStringLiteral("<img width=\"%1\" src=\"%2\"").arg(widest).arg(m.captured(1))
                              : m.captured(0);
        last = m.capturedEnd();
    }
    return out + html.mid(last);
}

void writeToc(QXmlStreamWriter& x, const QList<Page>& pages)
{
    x.writeStartElement(QStringLiteral("toc"));
    bool open = false;
    for (const Page& p : pages) {
        if (p.depth == 0 && open) {
            x.writeEndElement();
            open = false;
        }
        x.writeStartElement(QStringLiteral("section"));
        x.writeAttribute(QStringLiteral("title"), p.title);
        x.writeAttribute(QStringLiteral("ref"), p.name + QStringLiteral(".html"));
        if (p.depth == 0)
            open = true;
        else
            x.writeEndElement();
    }
    if (open)
        x.writeEndElement();
    x.writeEndElement();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        fail(QStringLiteral("usage: vindra-helpgen MANUAL_DIR OUT_DIR"));
    const QString manual = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out + QStringLiteral("/images"));

    QList<Page> pages = readContents(manual);
    QSet<QString> images;
    for (Page& p : pages) {
        const QString md = readText(manual + QLatin1Char('/') + p.name + QStringLiteral(".md"));
        static const QRegularExpression heading(QStringLiteral("^#{1,3} +(.+)$"), QRegularExpression::MultilineOption);
        for (auto it = heading.globalMatch(md); it.hasNext();)
            p.headings << it.next().captured(1).trimmed();
        if (p.headings.isEmpty())
            fail(QStringLiteral("%1.md has no title").arg(p.name));
        p.title = p.headings.first();
        for (const QString& img : imagesOf(md)) {
            if (!QFileInfo::exists(manual + QLatin1Char('/') + img))
                fail(QStringLiteral("%1.md shows %2, which does not exist").arg(p.name, img));
            images << img;
        }
        QTextDocument doc;
        doc.setMarkdown(linksToHtml(md));
        doc.setMetaInformation(QTextDocument::DocumentTitle, p.title);
        writeFile(out + QLatin1Char('/') + p.name + QStringLiteral(".html"), fitPictures(doc.toHtml(), manual).toUtf8());
    }
    for (const QString& img : std::as_const(images)) {
        const QString target = out + QLatin1Char('/') + img;
        QFile::remove(target);
        if (!QFile::copy(manual + QLatin1Char('/') + img, target))
            fail(QStringLiteral("cannot copy %1").arg(img));
    }

    QByteArray qhp;
    QXmlStreamWriter x(&qhp);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("QtHelpProject"));
    x.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    x.writeTextElement(QStringLiteral("namespace"), QStringLiteral("rs.vindra.zakljucnice"));
    x.writeTextElement(QStringLiteral("virtualFolder"), QStringLiteral("doc"));
    x.writeStartElement(QStringLiteral("filterSection"));
    writeToc(x, pages);
    x.writeStartElement(QStringLiteral("keywords"));
    for (const Page& p : pages) {
        for (const QString& h : p.headings) {
            x.writeStartElement(QStringLiteral("keyword"));
            x.writeAttribute(QStringLiteral("name"), h);
            x.writeAttribute(QStringLiteral("ref"), p.name + QStringLiteral(".html"));
            x.writeEndElement();
        }
    }
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("files"));
    for (const Page& p : pages)
        x.writeTextElement(QStringLiteral("file"), p.name + QStringLiteral(".html"));
    for (const QString& img : std::as_const(images))
        x.writeTextElement(QStringLiteral("file"), img);
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    writeFile(out + QStringLiteral("/vindra.qhp"), qhp);

    writeFile(out + QStringLiteral("/vindra.qhcp"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<QHelpCollectionProject version=\"1.0\">\n"
              "  <docFiles>\n"
              "    <generate><file><input>vindra.qhp</input><output>vindra.qch</output></file></generate>\n"
              "    <register><file>vindra.qch</file></register>\n"
              "  </docFiles>\n"
              "</QHelpCollectionProject>\n");
    QFile::remove(out + QStringLiteral("/contexts.txt"));
    if (!QFile::copy(manual + QStringLiteral("/contexts.txt"), out + QStringLiteral("/contexts.txt")))
        fail(QStringLiteral("cannot copy contexts.txt"));
    return 0;
}
