#pragma once

#include "cutting/CuttingModel.h"

#include <string>
#include <vector>

namespace cutting {

// Makes a sheet's cuts one after another on its usable area, as the cutter
// would: each cut must run right across one of the parts that are there at
// that moment, and gets that part's stage (the same stage when it runs the
// same way as the cut that made the part, the next one when it turns).
class CutTree {
public:
    struct Part {
        Rect rect;
        int stage = 0;
        // The direction of the cut that made this part; 0 none, 1 horizontal, 2 vertical.
        int direction = 0;
    };

    CutTree(const Rect& usable, int kerf);

    // Applies one cut; answers an empty text, or why it cannot be made.
    std::string apply(const Cut& cut, int& stage);

    // The part a cut would be made in, or -1.
    int partOf(const Cut& cut) const;
    const std::vector<Part>& parts() const { return m_parts; }

private:
    std::vector<Part> m_parts;
    int m_kerf;
};

} // namespace cutting
