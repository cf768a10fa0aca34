#pragma once

#include <vector>

// Ether and heroes travelling between two own castles.
struct TransportData {
    int days = 0;
    int fromIndex = 0;
    int toIndex = 0;
    int ether = 0;
    std::vector<int> heroIds;
};
