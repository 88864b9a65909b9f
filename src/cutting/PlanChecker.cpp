#include "cutting/PlanChecker.h"

#include "cutting/CutTree.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace cutting {

namespace {

std::string rectText(const Rect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " na (" + std::to_string(r.x) + ", "
        + std::to_string(r.y) + ")";
}

class SheetChecker {
public:
    SheetChecker(const Job& job, const SheetPlan& sheet, int index, std::vector<std::string>& problems)
        : m_job(job), m_sheet(sheet), m_problems(problems), m_prefix("Tabla " + std::to_string(index + 1) + ": ")
    {
    }

    void run()
    {
        if (!checkStock())
            return;
        checkPlacements();
        checkCuts();
        checkAreas();
    }

private:
    void fail(const std::string& text) { m_problems.push_back(m_prefix + text); }

    bool checkStock()
    {
        if (m_sheet.stock < 0 || m_sheet.stock >= int(m_job.stock.size())) {
            fail("nepoznata tabla na zalihi");
            return false;
        }
        const Stock& s = m_job.stock[size_t(m_sheet.stock)];
        if (s.width != m_sheet.width || s.height != m_sheet.height || s.offcut != m_sheet.offcut) {
            fail("mere se ne slažu sa tablom na zalihi");
            return false;
        }
        const int trim = s.offcut ? 0 : m_job.settings.trim;
        const Rect usable{trim, trim, s.width - 2 * trim, s.height - 2 * trim};
        if (m_sheet.usable != usable) {
            fail("korisna površina ne ostavlja propisani obrub");
            return false;
        }
        return true;
    }

    void checkPlacements()
    {
        const auto& pieces = m_job.pieces;
        for (size_t i = 0; i < m_sheet.placements.size(); ++i) {
            const Placement& p = m_sheet.placements[i];
            if (p.piece < 0 || p.piece >= int(pieces.size())) {
                fail("nepoznat komad");
                continue;
            }
            const Piece& piece = pieces[size_t(p.piece)];
            const int w = p.rotated ? piece.height : piece.width;
            const int h = p.rotated ? piece.width : piece.height;
            if (p.rect.width != w || p.rect.height != h)
                fail("komad " + rectText(p.rect) + " nije mera porudžbine");
            if (p.rotated && !(m_job.settings.allowRotation && piece.canRotate))
                fail("komad " + rectText(p.rect) + " je okrenut, a ne sme da se okreće");
            if (!m_sheet.usable.contains(p.rect))
                fail("komad " + rectText(p.rect) + " izlazi iz korisne površine");
            for (size_t j = 0; j < i; ++j)
                if (m_sheet.placements[j].rect.overlaps(p.rect))
                    fail("komad " + rectText(p.rect) + " prekriva komad " + rectText(m_sheet.placements[j].rect));
        }
    }

    // The pieces wholly or partly inside r.
    std::vector<int> piecesIn(const Rect& r) const
    {
        std::vector<int> found;
        for (int i = 0; i < int(m_sheet.placements.size()); ++i)
            if (m_sheet.placements[size_t(i)].rect.overlaps(r))
                found.push_back(i);
        return found;
    }

    void checkCuts()
    {
        const Settings& st = m_job.settings;
        CutTree tree(m_sheet.usable, st.kerf);
        int n = 0;
        for (const Cut& cut : m_sheet.cuts) {
            const std::string name = "rez " + std::to_string(++n) + " ";
            const int at = tree.partOf(cut);
            if (at < 0) {
                fail(name + "nije giljotinski: " + "ne prolazi celom dužinom ni kroz jedan deo table");
                return;
            }
            const Rect part = tree.parts()[size_t(at)].rect;
            int stage = 0;
            tree.apply(cut, stage);
            if (stage != cut.stage)
                fail(name + "je naveden kao rez faze " + std::to_string(cut.stage) + ", a jeste faze "
                    + std::to_string(stage));
            if (stage > st.stages + 1)
                fail(name + "je rez faze " + std::to_string(stage) + ", više nego što plan dozvoljava");

            Rect band = part;
            Rect before = part;
            Rect after = part;
            if (cut.vertical) {
                band.x = cut.position;
                band.width = st.kerf;
                before.width = cut.position - part.x;
                after.x = cut.position + st.kerf;
                after.width = part.right() - after.x;
            } else {
                band.y = cut.position;
                band.height = st.kerf;
                before.height = cut.position - part.y;
                after.y = cut.position + st.kerf;
                after.height = part.bottom() - after.y;
            }
            bool crosses = false;
            for (int i : piecesIn(part)) {
                const Rect& r = m_sheet.placements[size_t(i)].rect;
                if (!before.contains(r) && !after.contains(r))
                    crosses = true;
            }
            if (crosses || (st.kerf > 0 && !piecesIn(band).empty())) {
                fail(name + "prolazi kroz komad");
                continue;
            }
            const bool beforeEmpty = piecesIn(before).empty();
            const bool afterEmpty = after.width > 0 && after.height > 0 ? piecesIn(after).empty() : true;
            if (stage == st.stages + 1 && !beforeEmpty && !afterEmpty)
                fail(name + "je završni rez, a deli dva komada");
            const auto narrow = [&](const Rect& side, bool empty) {
                const int size = cut.vertical ? side.width : side.height;
                return empty && size > 0 && size < st.minStrip;
            };
            if (narrow(before, beforeEmpty) || narrow(after, afterEmpty))
                fail(name + "ostavlja traku otpada užu od " + std::to_string(st.minStrip) + " mm");
        }

        // Each piece must come out exactly as a part of its own.
        std::set<int> cutOut;
        for (const CutTree::Part& part : tree.parts()) {
            const std::vector<int> inside = piecesIn(part.rect);
            if (inside.size() > 1)
                fail("deo " + rectText(part.rect) + " sadrži više komada posle svih rezova");
            if (inside.size() == 1 && m_sheet.placements[size_t(inside[0])].rect == part.rect)
                cutOut.insert(inside[0]);
        }
        for (int i = 0; i < int(m_sheet.placements.size()); ++i)
            if (!cutOut.count(i))
                fail("komad " + rectText(m_sheet.placements[size_t(i)].rect) + " nije isečen na meru");

        for (const Rect& offcut : m_sheet.offcuts) {
            const bool isPart = std::any_of(tree.parts().begin(), tree.parts().end(),
                [&](const CutTree::Part& p) { return p.rect == offcut; });
            if (!isPart || !piecesIn(offcut).empty())
                fail("ostatak " + rectText(offcut) + " nije prazan deo table");
            if (std::min(offcut.width, offcut.height) < st.minOffcut || st.minOffcut <= 0)
                fail("ostatak " + rectText(offcut) + " je manji od najmanjeg koji se čuva");
        }
    }

    void checkAreas()
    {
        Area pieces = 0;
        for (const Placement& p : m_sheet.placements)
            pieces += p.rect.area();
        Area offcuts = 0;
        for (const Rect& r : m_sheet.offcuts)
            offcuts += r.area();
        if (pieces != m_sheet.pieceArea || offcuts != m_sheet.offcutArea
            || m_sheet.wasteArea != m_sheet.area() - pieces - offcuts)
            fail("površine komada, ostataka i otpada se ne slažu");
    }

    const Job& m_job;
    const SheetPlan& m_sheet;
    std::vector<std::string>& m_problems;
    std::string m_prefix;
};

} // namespace

std::vector<std::string> checkPlan(const Job& job, const Plan& plan)
{
    std::vector<std::string> problems;
    std::map<int, int> sheetsOfStock;
    std::set<std::pair<int, int>> copies;
    Area sheetArea = 0, pieceArea = 0, offcutArea = 0, wasteArea = 0;
    for (size_t i = 0; i < plan.sheets.size(); ++i) {
        const SheetPlan& sheet = plan.sheets[i];
        SheetChecker(job, sheet, int(i), problems).run();
        ++sheetsOfStock[sheet.stock];
        for (const Placement& p : sheet.placements) {
            const bool validCopy = p.piece >= 0 && p.piece < int(job.pieces.size()) && p.copy >= 0
                && p.copy < job.pieces[size_t(p.piece)].quantity;
            if (!validCopy || !copies.insert({p.piece, p.copy}).second)
                problems.push_back("Komad " + std::to_string(p.piece + 1) + " (" + std::to_string(p.copy + 1)
                    + ") je postavljen više puta ili ne postoji");
        }
        sheetArea += sheet.area();
        pieceArea += sheet.pieceArea;
        offcutArea += sheet.offcutArea;
        wasteArea += sheet.wasteArea;
    }
    for (const auto& [stock, used] : sheetsOfStock)
        if (stock >= 0 && stock < int(job.stock.size()) && job.stock[size_t(stock)].count >= 0
            && used > job.stock[size_t(stock)].count)
            problems.push_back("Tabli " + std::to_string(stock + 1) + " ima na zalihi manje nego što plan troši");
    size_t wanted = 0;
    for (const Piece& p : job.pieces)
        wanted += size_t(std::max(p.quantity, 0));
    if (copies.size() != wanted)
        problems.push_back("Plan postavlja " + std::to_string(copies.size()) + " od " + std::to_string(wanted)
            + " komada");
    if (sheetArea != plan.sheetArea || pieceArea != plan.pieceArea || offcutArea != plan.offcutArea
        || wasteArea != plan.wasteArea)
        problems.push_back("Zbirne površine plana se ne slažu sa tablama");
    return problems;
}

} // namespace cutting
