#include "md3/vertex_box.h"

#include <cstring>

namespace md3 {
namespace {

std::int16_t lower(std::int16_t a, std::int16_t b) { return a < b ? a : b; }
std::int16_t higher(std::int16_t a, std::int16_t b) { return a > b ? a : b; }

}  // namespace

void widenBox(const std::int16_t* lanes, std::size_t pairs, std::int16_t (&low)[kBoxLanes],
              std::int16_t (&high)[kBoxLanes]) {
    // In locals, which nothing that is read can change, and written out at
    // the end; each lane a statement of its own, so that the eight are taken
    // as one vector.
    std::int16_t l[kBoxLanes], h[kBoxLanes];
    std::memcpy(l, low, sizeof l);
    std::memcpy(h, high, sizeof h);
    std::int16_t l0 = l[0], l1 = l[1], l2 = l[2], l3 = l[3], l4 = l[4], l5 = l[5], l6 = l[6], l7 = l[7];
    std::int16_t h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3], h4 = h[4], h5 = h[5], h6 = h[6], h7 = h[7];
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const std::int16_t* q = lanes + kBoxLanes * pair;
        l0 = lower(q[0], l0);
        l1 = lower(q[1], l1);
        l2 = lower(q[2], l2);
        l3 = lower(q[3], l3);
        l4 = lower(q[4], l4);
        l5 = lower(q[5], l5);
        l6 = lower(q[6], l6);
        l7 = lower(q[7], l7);
        h0 = higher(q[0], h0);
        h1 = higher(q[1], h1);
        h2 = higher(q[2], h2);
        h3 = higher(q[3], h3);
        h4 = higher(q[4], h4);
        h5 = higher(q[5], h5);
        h6 = higher(q[6], h6);
        h7 = higher(q[7], h7);
    }
    const std::int16_t lows[kBoxLanes] = {l0, l1, l2, l3, l4, l5, l6, l7};
    const std::int16_t highs[kBoxLanes] = {h0, h1, h2, h3, h4, h5, h6, h7};
    std::memcpy(low, lows, sizeof lows);
    std::memcpy(high, highs, sizeof highs);
}

}  // namespace md3
