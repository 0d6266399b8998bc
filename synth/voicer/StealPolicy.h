// Choice of the voice to steal, shared by the voice manager (over its active
// voices) and the voice-limit lists (over their nodes). Traits tell how to
// walk the items and what each one's key and level are.
#pragma once

#include <cstdint>

#include "synth/voicer/VoicerConfig.h"

VOICER_NAMESPACE_BEGIN

enum StealPolicy : int32_t
{
    kStealOldest = 0,    // oldest voice that may be stolen
    kStealQuietest = 1,  // lowest level, else the oldest
    kStealKeySplit = 2,  // quietest above or below a split key, else the oldest
};

constexpr double kQuietestSearchStart = 100000.0;   // level when the list is empty
constexpr double kKeySplitSearchStart = 1000000.0;

// Traits: static Item* next(Item*), previous(Item*); bool eligible(const Item*);
// double level(const Item*); int32_t key(const Item*).
template <typename Traits, typename Item>
Item* oldestEligible(Item* tail)
{
    for (Item* item = tail; item != nullptr; item = Traits::previous(item)) {
        if (Traits::eligible(item))
            return item;
    }
    return nullptr;
}

template <typename Traits, typename Item>
Item* quietestEligible(Item* head, Item* tail)
{
    double best = tail != nullptr ? Traits::level(tail) : kQuietestSearchStart;
    Item* victim = nullptr;
    for (Item* item = head; item != nullptr; item = Traits::next(item)) {
        if (!Traits::eligible(item))
            continue;
        const double itemLevel = Traits::level(item);
        if (itemLevel < best) {
            best = itemLevel;
            victim = item;
        }
    }
    return victim;
}

template <typename Traits, typename Item>
Item* keySplitEligible(Item* head, int32_t splitKey, int32_t splitLowCount)
{
    Item* quietestBelow = nullptr;
    Item* quietestAbove = nullptr;
    double levelBelow = kKeySplitSearchStart;
    double levelAbove = kKeySplitSearchStart;
    int32_t countBelow = 0;
    for (Item* item = head; item != nullptr; item = Traits::next(item)) {
        if (!Traits::eligible(item))
            continue;
        const double itemLevel = Traits::level(item);
        if (Traits::key(item) < splitKey) {
            ++countBelow;
            if (itemLevel < levelBelow) {
                levelBelow = itemLevel;
                quietestBelow = item;
            }
        } else if (itemLevel < levelAbove) {
            levelAbove = itemLevel;
            quietestAbove = item;
        }
    }
    if (levelBelow > levelAbove)
        return quietestAbove;
    if (countBelow > splitLowCount)
        return quietestBelow;
    return quietestAbove != nullptr ? quietestAbove : quietestBelow;
}

// Every policy falls back to the oldest eligible item when it finds none.
template <typename Traits, typename Item>
Item* chooseStealVictim(int32_t policy, Item* head, Item* tail, int32_t splitKey, int32_t splitLowCount)
{
    Item* victim = nullptr;
    if (policy == kStealQuietest)
        victim = quietestEligible<Traits>(head, tail);
    else if (policy == kStealKeySplit)
        victim = keySplitEligible<Traits>(head, splitKey, splitLowCount);
    if (victim != nullptr)
        return victim;
    return oldestEligible<Traits>(tail);
}

VOICER_NAMESPACE_END
