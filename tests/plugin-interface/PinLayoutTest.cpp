/*
 * Tests allocating, copying and freeing PinLayout records through a TestEffect. The fixture holds
 * two layout slots and frees both after every test, so a test may leave either slot allocated or
 * null. allocatePinLayout replaces whatever a slot held. copyPinLayoutEntry copies one entry with
 * its name cut to fit. copyPinLayout leaves the destination slot holding the source's kind, count
 * and entries.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct PinLayoutTest : ::testing::Test
{
    void TearDown() override
    {
        // TearDown also runs on slots that are already null, for example after the first test has
        // freed first.
        effect.freePinLayout(&first);
        effect.freePinLayout(&second);
    }

    TestEffect effect;
    PinLayout* first = nullptr;
    PinLayout* second = nullptr;
};

TEST_F(PinLayoutTest, AllocateGivesAZeroedLayoutAndReplacesTheOldOne)
{
    ASSERT_TRUE(effect.allocatePinLayout(&first, 3));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, 0);
    EXPECT_EQ(first->count, 3);
    // Reading the entries as raw bytes checks that every byte of all three entries is zero,
    // padding included.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(first->entries);
    for (size_t i = 0; i < 3 * sizeof(PinLayoutEntry); ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    // Reallocating with 0 entries replaces the 3-entry layout. The -1 call that follows fails and
    // leaves the slot null, with the old layout gone.
    ASSERT_TRUE(effect.allocatePinLayout(&first, 0));
    EXPECT_EQ(first->count, 0);

    EXPECT_FALSE(effect.allocatePinLayout(&first, -1));
    EXPECT_EQ(first, nullptr);

    // The slot is already null here, yet freeing it still answers true.
    EXPECT_TRUE(effect.freePinLayout(&first));
    EXPECT_EQ(first, nullptr);
}

TEST_F(PinLayoutTest, EntryCopyCutsTheNameTo63Characters)
{
    PinLayoutEntry source;
    std::memset(&source, 0, sizeof(source));
    source.values[0] = 1.0f;
    source.values[3] = 4.0f;
    source.value = -9;
    source.extra[0] = 1;
    source.extra[27] = 28;
    // An unterminated 64-character name, as long a name as the field can carry.
    std::memset(source.name, 'n', sizeof(source.name));

    PinLayoutEntry destination;
    // The 0x55 fill means a field the copy skipped would keep that byte pattern instead of the
    // source's value.
    std::memset(&destination, 0x55, sizeof(destination));
    ASSERT_TRUE(effect.copyPinLayoutEntry(&destination, &source));
    // 63 'n' plus the terminator fill the 64-byte field, so the copy must terminate the
    // unterminated source itself.
    EXPECT_EQ(std::string(destination.name), std::string(63, 'n'));
    EXPECT_EQ(destination.values[0], 1.0f);
    EXPECT_EQ(destination.values[3], 4.0f);
    EXPECT_EQ(destination.value, -9);
    EXPECT_EQ(destination.extra[0], 1);
    EXPECT_EQ(destination.extra[27], 28);

    EXPECT_FALSE(effect.copyPinLayoutEntry(nullptr, &source));
    EXPECT_FALSE(effect.copyPinLayoutEntry(&destination, nullptr));
}

TEST_F(PinLayoutTest, LayoutCopyCopiesKindAndEveryEntry)
{
    ASSERT_TRUE(effect.allocatePinLayout(&first, 2));
    first->kind = 7;
    std::strcpy(first->entries[0].name, "left");
    first->entries[1].value = 42;
    // Second holds 5 entries before the copy and only the source's 2 after it.
    ASSERT_TRUE(effect.allocatePinLayout(&second, 5));

    ASSERT_TRUE(effect.copyPinLayout(&second, first));
    ASSERT_NE(second, first);
    EXPECT_EQ(second->kind, 7);
    EXPECT_EQ(second->count, 2);
    EXPECT_STREQ(second->entries[0].name, "left");
    EXPECT_EQ(second->entries[1].value, 42);

    EXPECT_FALSE(effect.copyPinLayout(&second, nullptr));

    // Copying a layout onto its own slot must not free it first.
    ASSERT_TRUE(effect.copyPinLayout(&first, first));
    EXPECT_EQ(first->kind, 7);
    EXPECT_STREQ(first->entries[0].name, "left");
}

}  // namespace
