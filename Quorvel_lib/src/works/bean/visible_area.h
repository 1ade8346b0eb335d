#pragma once

namespace quorvel {

// The piano roll's last view of a singing pattern; -1 everywhere until set.
struct VisibleArea {
    int left = -1;
    int right = -1;
    double first_bound = -1.0;
    double second_bound = -1.0;
};

}  // namespace quorvel
