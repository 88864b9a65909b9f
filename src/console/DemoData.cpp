#include "console/DemoData.h"

#include "db/Connection.h"
#include "host/TDBIniFile.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace console {

namespace {

const QString markerSection = QStringLiteral("Host");
const QString markerKey = QStringLiteral("DemoData");
const QString sheetCaption = QStringLiteral("Zaključnica-otpremnica");

struct Inputs {
    double width;    // cm
    double height;   // cm
    double area;     // m², the item's calculated area
    double quantity;
};

// The formula text as the module stores it, and the same rule written out, so
// that the demo sub-items carry the quantities the module will compute.
struct Material {
    QString product;
    QString formula;
    std::function<double(const Inputs&)> quantity;
    bool ask = false;
    QString comment;
    QString askedProduct; // what the user chose for an ask material on the demo items
};

struct Constraint {
    std::optional<double> minWidth, minHeight, minArea;
};

struct Product {
    QString name;
    double price;
    double tax;
    QString unit;
};

struct Item {
    QString product;
    double width, height, quantity;
    QString color;
    QString description;
};

struct Sheet {
    int daysAgo;
    QString status;
    int partner; // index into the partner list
    QString issuedBy;
    QString closedBy;
    std::optional<double> advance;
    QString comment;
    QVector<Item> items;
};

// CUSTOMROUND: up when the fraction reaches the threshold, down otherwise.
double customRound(double v, double threshold)
{
    const double fraction = v - std::trunc(v);
    return fraction >= threshold ? std::ceil(v) : std::floor(v);
}

// RANGES: the value of the first bound not below the key, or the last value.
double ranges(double key, const QVector<double>& bounds, const QVector<double>& values)
{
    qsizetype i = 0;
    while (i < bounds.size() && bounds[i] < key)
        ++i;
    return values[i];
}

const QVector<Product>& products()
{
    static const QVector<Product> list = {
        {QStringLiteral("Staklo float 4 mm"), 2400, 20, QStringLiteral("m2")},
        {QStringLiteral("Staklo float 6 mm"), 3300, 20, QStringLiteral("m2")},
        {QStringLiteral("Staklo kaljeno 8 mm"), 6900, 20, QStringLiteral("m2")},
        {QStringLiteral("Ogledalo 4 mm"), 3100, 20, QStringLiteral("m2")},
        {QStringLiteral("Roletna PVC"), 3900, 20, QStringLiteral("m2")},
        {QStringLiteral("Komarnik aluminijumski"), 2900, 20, QStringLiteral("m2")},
        {QStringLiteral("Aluminijumski profil"), 650, 20, QStringLiteral("m")},
        {QStringLiteral("Aluminijumski profil braon"), 720, 20, QStringLiteral("m")},
        {QStringLiteral("Mrežica"), 380, 20, QStringLiteral("m2")},
        {QStringLiteral("Zaptivna guma"), 120, 20, QStringLiteral("m")},
        {QStringLiteral("Lajsna"), 190, 20, QStringLiteral("m")},
        {QStringLiteral("PVC lamela"), 1450, 20, QStringLiteral("m2")},
        {QStringLiteral("Osovina roletne"), 850, 20, QStringLiteral("m")},
        {QStringLiteral("Traka za roletnu"), 60, 20, QStringLiteral("m")},
        {QStringLiteral("Vodilica roletne"), 420, 20, QStringLiteral("m")},
        {QStringLiteral("Ugaonik"), 35, 20, QStringLiteral("kom")},
    };
    return list;
}

const std::map<QString, Constraint>& constraints()
{
    static const std::map<QString, Constraint> map = {
        // Every product sold on a sheet by the piece has a row, so that its
        // area counts the pieces: glass is billed at a quarter of a square
        // metre at least, tempered glass at half of one.
        {QStringLiteral("Staklo float 4 mm"), {std::nullopt, std::nullopt, 0.25}},
        {QStringLiteral("Staklo float 6 mm"), {std::nullopt, std::nullopt, 0.25}},
        {QStringLiteral("Staklo kaljeno 8 mm"), {std::nullopt, std::nullopt, 0.5}},
        {QStringLiteral("Ogledalo 4 mm"), {std::nullopt, std::nullopt, 0.25}},
        {QStringLiteral("Roletna PVC"), {60.0, 60.0, 1.0}},
        {QStringLiteral("Komarnik aluminijumski"), {40.0, 40.0, 0.5}},
    };
    return map;
}

// Width and height reach the formulas in metres.
double metres(double cm)
{
    return cm / 100;
}

const std::map<QString, QVector<Material>>& materials()
{
    static const std::map<QString, QVector<Material>> map = {
        // The glass itself is the first of its materials: its value bills the item.
        {QStringLiteral("Staklo float 4 mm"),
         {{QStringLiteral("Staklo float 4 mm"), QStringLiteral("{POVRŠINA}"), [](const Inputs& in) { return in.area; }},
          {QStringLiteral("Zaptivna guma"), QStringLiteral("2*({ŠIRINA}+{VISINA})*{KOLICINA}"),
           [](const Inputs& in) { return 2 * (metres(in.width) + metres(in.height)) * in.quantity; }},
          {QStringLiteral("Lajsna"), QStringLiteral("CUSTOMROUND[2*({ŠIRINA}+{VISINA})*{KOLICINA};0.2]"),
           [](const Inputs& in) {
               return customRound(2 * (metres(in.width) + metres(in.height)) * in.quantity, 0.2);
           }}}},
        {QStringLiteral("Roletna PVC"),
         {{QStringLiteral("PVC lamela"), QStringLiteral("{POVRŠINA}*1.05"),
           [](const Inputs& in) { return in.area * 1.05; }},
          {QStringLiteral("Osovina roletne"), QStringLiteral("RANGES([{ŠIRINA}],[1;1.5;2],[1;1.5;2;2.5])*{KOLICINA}"),
           [](const Inputs& in) { return ranges(metres(in.width), {1, 1.5, 2}, {1, 1.5, 2, 2.5}) * in.quantity; }},
          {QStringLiteral("Traka za roletnu"), QStringLiteral("UPPER[{VISINA}*1.5+0.5]*{KOLICINA}"),
           [](const Inputs& in) { return std::ceil(metres(in.height) * 1.5 + 0.5) * in.quantity; }},
          {QStringLiteral("Vodilica roletne"), QStringLiteral("2*{VISINA}*{KOLICINA}"),
           [](const Inputs& in) { return 2 * metres(in.height) * in.quantity; }}}},
        {QStringLiteral("Komarnik aluminijumski"),
         {{QStringLiteral("Aluminijumski profil"), QStringLiteral("2*({ŠIRINA}+{VISINA})*{KOLICINA}"),
           [](const Inputs& in) { return 2 * (metres(in.width) + metres(in.height)) * in.quantity; }, true,
           QStringLiteral("Izaberite aluminijumski profil u boji okvira komarnika (beli ili braon)."),
           QStringLiteral("Aluminijumski profil braon")},
          {QStringLiteral("Mrežica"), QStringLiteral("{POVRŠINA}*1.1"), [](const Inputs& in) { return in.area * 1.1; }},
          {QStringLiteral("Ugaonik"), QStringLiteral("4*{KOLICINA}"), [](const Inputs& in) { return 4 * in.quantity; }}}},
    };
    return map;
}

// The item's area as the module computes it: one piece's area, or under a
// constraint the raised dimensions and minimum area, times the quantity.
double itemArea(const Item& item)
{
    const auto c = constraints().find(item.product);
    if (c == constraints().end())
        return item.width * item.height / 10000;
    const Constraint& k = c->second;
    const double h = k.minHeight && item.height < *k.minHeight ? *k.minHeight : item.height;
    const double w = k.minWidth && item.width < *k.minWidth ? *k.minWidth : item.width;
    double area = w * h / 10000;
    if (k.minArea && area < *k.minArea)
        area = *k.minArea;
    area *= item.quantity;
    if (k.minArea && area < *k.minArea)
        area = *k.minArea;
    return area;
}

QVector<Sheet> sheets()
{
    const QString mira = QStringLiteral("mira");
    const QString nikola = QStringLiteral("nikola");
    const QString bela = QStringLiteral("Bela");
    const QString braon = QStringLiteral("Braon");
    const QString antracit = QStringLiteral("Antracit");
    return {
        {24, QStringLiteral("2"), 0, mira, nikola, 10000.0, QStringLiteral("Isporuka na adresu kupca"),
         {{QStringLiteral("Roletna PVC"), 120, 140, 2, bela, QStringLiteral("Kupatilo i kuhinja")},
          {QStringLiteral("Staklo float 6 mm"), 80, 60, 4, {}, QStringLiteral("Brušene ivice")}}},
        {20, QStringLiteral("2"), 1, nikola, mira, std::nullopt, QStringLiteral("Montaža uključena"),
         {{QStringLiteral("Komarnik aluminijumski"), 100, 120, 3, braon, {}},
          {QStringLiteral("Staklo float 4 mm"), 30, 40, 2, {}, QStringLiteral("Za ram slike")}}},
        {16, QStringLiteral("1"), 2, mira, mira, 5000.0, {},
         {{QStringLiteral("Staklo float 4 mm"), 120, 80, 1, {}, {}},
          {QStringLiteral("Ogledalo 4 mm"), 60, 90, 1, {}, QStringLiteral("Sa rupama za montažu")}}},
        {12, QStringLiteral("1"), 3, nikola, nikola, std::nullopt, QStringLiteral("Kupac preuzima lično"),
         {{QStringLiteral("Roletna PVC"), 50, 100, 1, antracit, QStringLiteral("Mali prozor")},
          {QStringLiteral("Komarnik aluminijumski"), 60, 150, 2, bela, {}}}},
        {8, QStringLiteral("0"), 4, mira, {}, 10000.0, QStringLiteral("Hotelske sobe, druga faza"),
         {{QStringLiteral("Staklo kaljeno 8 mm"), 90, 200, 2, {}, QStringLiteral("Tuš kabine")},
          {QStringLiteral("Staklo float 4 mm"), 45, 50, 6, {}, {}}}},
        {4, QStringLiteral("0"), 0, nikola, {}, std::nullopt, {},
         {{QStringLiteral("Roletna PVC"), 180, 165, 1, antracit, QStringLiteral("Dnevna soba")},
          {QStringLiteral("Komarnik aluminijumski"), 80, 140, 1, bela, {}}}},
        {1, QStringLiteral("0"), 1, mira, {}, std::nullopt, QStringLiteral("Čeka potvrdu mera"),
         {{QStringLiteral("Staklo float 6 mm"), 100, 100, 1, {}, {}}}},
    };
}

class Writer {
public:
    explicit Writer(db::Connection& c) : m_conn(c) {}

    qint64 insert(const QString& sql, const db::Params& params)
    {
        return m_conn.exec(sql, params).lastInsertId().toLongLong();
    }

    void run()
    {
        writeUsers();
        writePartners();
        writeProducts();
        writeWarehouses();
        writeRules();
        writeSheets();
        writeSettings();
        writeCompany();
        writeCuttingStock();
    }

private:
    void writeUsers()
    {
        struct U {
            QString name, first, last;
            QStringList rights;
        };
        const QVector<U> users = {
            {QStringLiteral("mira"), QStringLiteral("Mira"), QStringLiteral("Jovanović"),
             {QStringLiteral("register"), QStringLiteral("unregister")}},
            {QStringLiteral("nikola"), QStringLiteral("Nikola"), QStringLiteral("Petrović"), {QStringLiteral("register")}},
        };
        // Demo people have no password: nobody signs in as them.
        for (const U& u : users) {
            const qint64 id = insert(
                QStringLiteral("INSERT INTO user (username, firstname, lastname) VALUES (:name, :first, :last)"),
                {{QStringLiteral("name"), u.name}, {QStringLiteral("first"), u.first}, {QStringLiteral("last"), u.last}});
            m_users[u.name] = id;
            for (const QString& op : u.rights)
                m_conn.execute(
                    QStringLiteral("INSERT INTO userright (userid, modulecode, operation) VALUES (:id, 'SH', :op)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("op"), op}});
        }
    }

    void writePartners()
    {
        const QVector<QStringList> partners = {
            {QStringLiteral("Staklorez d.o.o."), QStringLiteral("Bulevar oslobođenja 112"), QStringLiteral("21000"),
             QStringLiteral("Novi Sad"), QStringLiteral("104563210"), QStringLiteral("20456781"),
             QStringLiteral("nabavka@staklorez.example")},
            {QStringLiteral("Gradnja Morava a.d."), QStringLiteral("Kneza Miloša 45"), QStringLiteral("18000"),
             QStringLiteral("Niš"), QStringLiteral("101874553"), QStringLiteral("07123456"),
             QStringLiteral("kancelarija@gradnjamorava.example")},
            {QStringLiteral("Dom i bašta Kovačević"), QStringLiteral("Cara Dušana 7"), QStringLiteral("11080"),
             QStringLiteral("Zemun"), QStringLiteral("108965232"), QStringLiteral("63512877"),
             QStringLiteral("kovacevic@domibasta.example")},
            {QStringLiteral("Enterijer Lazić s.z.r."), QStringLiteral("Vojvode Putnika 23"), QStringLiteral("34000"),
             QStringLiteral("Kragujevac"), QStringLiteral("109332870"), QStringLiteral("64120953"),
             QStringLiteral("info@enterijerlazic.example")},
            {QStringLiteral("Hotel Zlatibor plus"), QStringLiteral("Naselje Jezero bb"), QStringLiteral("31315"),
             QStringLiteral("Zlatibor"), QStringLiteral("106775418"), QStringLiteral("21033584"),
             QStringLiteral("recepcija@zlatiborplus.example")},
        };
        for (const QStringList& p : partners)
            m_partners << insert(QStringLiteral("INSERT INTO partner (name, address, zip, city, code, number, email) "
                                                "VALUES (:name, :address, :zip, :city, :code, :number, :email)"),
                                 {{QStringLiteral("name"), p[0]},
                                  {QStringLiteral("address"), p[1]},
                                  {QStringLiteral("zip"), p[2]},
                                  {QStringLiteral("city"), p[3]},
                                  {QStringLiteral("code"), p[4]},
                                  {QStringLiteral("number"), p[5]},
                                  {QStringLiteral("email"), p[6]}});
    }

    void writeProducts()
    {
        for (const Product& p : products())
            m_products[p.name] = insert(
                QStringLiteral("INSERT INTO product (name, price, tax, unit) VALUES (:name, :price, :tax, :unit)"),
                {{QStringLiteral("name"), p.name},
                 {QStringLiteral("price"), p.price},
                 {QStringLiteral("tax"), p.tax},
                 {QStringLiteral("unit"), p.unit}});
    }

    void writeWarehouses()
    {
        for (const QString& name : {QStringLiteral("Glavni magacin"), QStringLiteral("Stovarište Zemun")})
            m_warehouses << insert(QStringLiteral("INSERT INTO warehouse (name) VALUES (:name)"),
                                   {{QStringLiteral("name"), name}});
    }

    static QVariant optional(const std::optional<double>& v)
    {
        return v ? QVariant(*v) : QVariant();
    }

    void writeRules()
    {
        for (const auto& [product, c] : constraints())
            m_conn.execute(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, width, height, area) "
                                          "VALUES (:id, :width, :height, :area)"),
                           {{QStringLiteral("id"), m_products.at(product)},
                            {QStringLiteral("width"), optional(c.minWidth)},
                            {QStringLiteral("height"), optional(c.minHeight)},
                            {QStringLiteral("area"), optional(c.minArea)}});
        for (const auto& [product, list] : materials())
            for (const Material& m : list)
                m_materialIds[&m] = insert(
                    QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula, ask, comment) "
                                   "VALUES (:parent, :product, :formula, :ask, :comment)"),
                    {{QStringLiteral("parent"), m_products.at(product)},
                     {QStringLiteral("product"), m_products.at(m.product)},
                     {QStringLiteral("formula"), m.formula},
                     {QStringLiteral("ask"), m.ask},
                     {QStringLiteral("comment"), m.comment.isEmpty() ? QVariant() : QVariant(m.comment)}});
    }

    struct Line {
        qint64 product;
        double quantity;
        QString name;
    };

    void writeSheets()
    {
        const QDate today = QDate::currentDate();
        const QDate yearStart(today.year(), 1, 1);
        const QString yy = today.toString(QStringLiteral("yy"));
        int number = 0;
        int errandNumber = 0;
        for (const Sheet& s : sheets()) {
            // Every demo sheet falls in this year, so the next number follows on.
            const QDate date = std::max(yearStart, today.addDays(-s.daysAgo));
            const QString docname = QStringLiteral("%1/%2").arg(++number, 3, 10, QLatin1Char('0')).arg(yy);
            const qint64 sheetId = insert(
                QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, comment, docname, advpayment, "
                               "status, closedby) VALUES (:date, :partner, :user, :comment, :docname, :advance, "
                               ":status, :closedby)"),
                {{QStringLiteral("date"), date},
                 {QStringLiteral("partner"), m_partners[s.partner]},
                 {QStringLiteral("user"), m_users.at(s.issuedBy)},
                 {QStringLiteral("comment"), s.comment.isEmpty() ? QVariant() : QVariant(s.comment)},
                 {QStringLiteral("docname"), docname},
                 {QStringLiteral("advance"), optional(s.advance)},
                 {QStringLiteral("status"), s.status},
                 {QStringLiteral("closedby"), s.closedBy.isEmpty() ? QVariant() : QVariant(m_users.at(s.closedBy))}});

            QVector<Line> made;      // the errand's "o" lines: the products to make
            QVector<Line> consumed;  // its "i" lines: materials, or the product itself
            for (const Item& item : s.items) {
                const Product& p = product(item.product);
                const qint64 itemId = insert(
                    QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, productid, price, "
                                   "description, color, tax) VALUES (:sheet, :width, :height, :quantity, :product, "
                                   ":price, :description, :color, :tax)"),
                    {{QStringLiteral("sheet"), sheetId},
                     {QStringLiteral("width"), item.width},
                     {QStringLiteral("height"), item.height},
                     {QStringLiteral("quantity"), item.quantity},
                     {QStringLiteral("product"), m_products.at(item.product)},
                     {QStringLiteral("price"), p.price},
                     {QStringLiteral("description"), item.description.isEmpty() ? QVariant() : QVariant(item.description)},
                     {QStringLiteral("color"), item.color.isEmpty() ? QVariant() : QVariant(item.color)},
                     {QStringLiteral("tax"), p.tax}});
                made << Line{m_products.at(item.product), item.quantity, item.product};
                const auto mats = materials().find(item.product);
                if (mats == materials().end()) {
                    consumed << Line{m_products.at(item.product), item.quantity, item.product};
                    continue;
                }
                const Inputs in{item.width, item.height, itemArea(item), item.quantity};
                for (const Material& m : mats->second) {
                    const QString used = m.ask ? m.askedProduct : m.product;
                    const double q = m.quantity(in);
                    m_conn.execute(
                        QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid, "
                                       "formulaid) VALUES (:item, :product, :quantity, :sheet, :formula)"),
                        {{QStringLiteral("item"), itemId},
                         {QStringLiteral("product"), m_products.at(used)},
                         {QStringLiteral("quantity"), q},
                         {QStringLiteral("sheet"), sheetId},
                         {QStringLiteral("formula"), m_materialIds.at(&m)}});
                    consumed << Line{m_products.at(used), q, used};
                }
            }
            if (s.status == QLatin1String("2"))
                writeErrand(s, docname, std::min(today, date.addDays(1)), ++errandNumber, yy, made + consumed);
        }
    }

    void writeErrand(const Sheet& s, const QString& docname, const QDate& date, int number, const QString& yy,
                     const QVector<Line>& lines)
    {
        const qint64 errandId = insert(
            QStringLiteral("INSERT INTO errand (comment, erranddate, errandtype, number, status, userid) "
                           "VALUES (:comment, :date, 'R', :number, 'p', :user)"),
            {{QStringLiteral("comment"), sheetCaption + QLatin1Char(' ') + docname},
             {QStringLiteral("date"), date},
             {QStringLiteral("number"), QStringLiteral("%1/%2").arg(number, 3, 10, QLatin1Char('0')).arg(yy)},
             {QStringLiteral("user"), m_users.at(s.closedBy)}});
        const qsizetype made = s.items.size();
        for (qsizetype i = 0; i < lines.size(); ++i)
            m_conn.execute(QStringLiteral("INSERT INTO erranditem (errandid, erranditemtype, productid, quantity, "
                                          "productname) VALUES (:errand, :type, :product, :quantity, :name)"),
                           {{QStringLiteral("errand"), errandId},
                            {QStringLiteral("type"), i < made ? QStringLiteral("o") : QStringLiteral("i")},
                            {QStringLiteral("product"), lines[i].product},
                            {QStringLiteral("quantity"), lines[i].quantity},
                            {QStringLiteral("name"), lines[i].name}});
    }

    void writeSettings()
    {
        host::TDBIniFile ini(m_conn);
        ini.WriteString(QStringLiteral("Document"), QStringLiteral("DocNumFmt"), QStringLiteral("{g}{g}{g}/yy"));
        ini.WriteString(QStringLiteral("Errand"), QStringLiteral("ErrNumFmt"), QStringLiteral("{g}{g}{g}/yy"));
        ini.WriteInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), int(m_warehouses.first()));
        ini.WriteString(QStringLiteral("Salesheet"), QStringLiteral("ColorPreset"),
                        QStringLiteral("Bela;Braon;Antracit;\"Zlatni hrast\";Siva"));
        ini.WriteString(markerSection, markerKey, QStringLiteral("1"));
    }

    // A letterhead of its own, so that the demo prints as a shop's documents
    // do (the payment code included); the shop's own data, if entered first, stays.
    void writeCompany()
    {
        if (m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM company")).toLongLong() > 0)
            return;
        m_conn.execute(QStringLiteral("INSERT INTO company (companyid, name, address, zip, city, pib, mb, phone, email, web, "
                                      "bankaccount) VALUES (1, :name, :address, :zip, :city, :pib, :mb, :phone, :email, :web, :account)"),
                       {{QStringLiteral("name"), QStringLiteral("Staklo i ramovi Primer d.o.o.")},
                        {QStringLiteral("address"), QStringLiteral("Bulevar kralja Petra 12")},
                        {QStringLiteral("zip"), QStringLiteral("21000")},
                        {QStringLiteral("city"), QStringLiteral("Novi Sad")},
                        {QStringLiteral("pib"), QStringLiteral("108456721")},
                        {QStringLiteral("mb"), QStringLiteral("21345678")},
                        {QStringLiteral("phone"), QStringLiteral("021 400 500")},
                        {QStringLiteral("email"), QStringLiteral("prodaja@staklo-primer.example")},
                        {QStringLiteral("web"), QStringLiteral("www.staklo-primer.example")},
                        {QStringLiteral("account"), QStringLiteral("160-0000000012345-95")}});
    }

    // The float glass is cut from whole sheets, of which there are always
    // enough, and one offcut kept from an earlier plan.
    void writeCuttingStock()
    {
        for (const QString& name : {QStringLiteral("Staklo float 4 mm"), QStringLiteral("Staklo float 6 mm")}) {
            const qint64 id = m_products.at(name);
            m_conn.execute(QStringLiteral("INSERT INTO cuttingsettings (productid) VALUES (:p)"), {{QStringLiteral("p"), id}});
            m_conn.execute(QStringLiteral("INSERT INTO cuttingstock (productid, width, height, quantity, offcut) "
                                          "VALUES (:p, 3210, 2250, NULL, 0)"),
                           {{QStringLiteral("p"), id}});
        }
        m_conn.execute(QStringLiteral("INSERT INTO cuttingstock (productid, width, height, quantity, offcut, comment) "
                                      "VALUES (:p, 1200, 800, 1, 1, :c)"),
                       {{QStringLiteral("p"), m_products.at(QStringLiteral("Staklo float 4 mm"))},
                        {QStringLiteral("c"), QStringLiteral("Ostatak iz ranijeg plana")}});
    }

    static const Product& product(const QString& name)
    {
        for (const Product& p : products())
            if (p.name == name)
                return p;
        Q_UNREACHABLE();
    }

    db::Connection& m_conn;
    std::map<QString, qint64> m_users;
    QVector<qint64> m_partners;
    std::map<QString, qint64> m_products;
    QVector<qint64> m_warehouses;
    std::map<const Material*, qint64> m_materialIds;
};

bool holdsData(db::Connection& c)
{
    for (const char* table : {"partner", "product", "salesheet"})
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong() > 0)
            return true;
    return false;
}

} // namespace

DemoData::Result DemoData::install(db::Connection& connection)
{
    db::Connection::Transaction tx(connection);
    if (!host::TDBIniFile(connection).ReadString(markerSection, markerKey, {}).isEmpty())
        return Result::AlreadyInstalled;
    if (holdsData(connection))
        return Result::DatabaseInUse;
    Writer(connection).run();
    tx.commit();
    return Result::Installed;
}

} // namespace console
