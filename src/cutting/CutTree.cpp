#include "cutting/CutTree.h"

namespace cutting {

CutTree::CutTree(const Rect& usable, int kerf) : m_kerf(kerf)
{
    m_parts.push_back({usable, 0, 0});
}

int CutTree::partOf(const Cut& cut) const
{
    for (int i = 0; i < int(m_parts.size()); ++i) {
        const Rect& r = m_parts[size_t(i)].rect;
        const int lo = cut.vertical ? r.x : r.y;
        const int hi = cut.vertical ? r.right() : r.bottom();
        const int spanFrom = cut.vertical ? r.y : r.x;
        const int spanTo = cut.vertical ? r.bottom() : r.right();
        if (cut.from != spanFrom || cut.to != spanTo)
            continue;
        // Both sides keep some glass, unless the kerf itself takes the rest.
        if (cut.position > lo && cut.position + m_kerf <= hi && (m_kerf > 0 || cut.position < hi))
            return i;
    }
    return -1;
}

std::string CutTree::apply(const Cut& cut, int& stage)
{
    const int i = partOf(cut);
    if (i < 0)
        return "ne prolazi celom dužinom ni kroz jedan deo table";
    const Part part = m_parts[size_t(i)];
    const int direction = cut.vertical ? 2 : 1;
    stage = part.direction == direction ? part.stage : part.stage + 1;

    const Rect& r = part.rect;
    Rect first = r;
    Rect second = r;
    if (cut.vertical) {
        first.width = cut.position - r.x;
        second.x = cut.position + m_kerf;
        second.width = r.right() - second.x;
    } else {
        first.height = cut.position - r.y;
        second.y = cut.position + m_kerf;
        second.height = r.bottom() - second.y;
    }
    m_parts.erase(m_parts.begin() + i);
    if (second.width > 0 && second.height > 0)
        m_parts.insert(m_parts.begin() + i, Part{second, stage, direction});
    m_parts.insert(m_parts.begin() + i, Part{first, stage, direction});
    return {};
}

} // namespace cutting
