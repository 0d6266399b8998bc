// Glide note memory on its shared node pool.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "synth/dsp/NoteMemory.h"

using namespace Quillmark;

namespace {

// Each exchange stores the new key and answers the key stored before it. The first exchange after
// construction or after clear answers kNoNote.
TEST(NoteMemory, AnswersThePreviousKey)
{
    NoteNodePool pool;
    NoteMemory memory(&pool);
    EXPECT_EQ(memory.exchange(60, 1000.0), kNoNote);
    EXPECT_EQ(memory.exchange(64, 2000.0), 60);
    EXPECT_EQ(memory.exchange(67, 3000.0), 64);
    memory.clear();
    EXPECT_EQ(memory.exchange(50, 4000.0), kNoNote) << "a cleared memory starts again";
    EXPECT_EQ(memory.exchange(52, 5000.0), 50);
}

// Three exchanges on two memories leave the pool two nodes short, so a memory's later exchanges
// reuse its one node. Clearing first returns only its node and leaves second's stored key intact.
TEST(NoteMemory, MemoriesShareThePoolOneNodeEach)
{
    NoteNodePool pool;
    NoteMemory first(&pool);
    NoteMemory second(&pool);
    first.exchange(60, 0.0);
    second.exchange(62, 0.0);
    first.exchange(61, 0.0);
    EXPECT_EQ(pool.freeNodeCount(), kNoteNodeCount - 2);
    first.clear();
    EXPECT_EQ(pool.freeNodeCount(), kNoteNodeCount - 1);
    EXPECT_EQ(second.exchange(63, 0.0), 62);
}

TEST(NoteMemory, ExhaustedPoolMeansNoGlide)
{
    NoteNodePool pool;
    std::vector<std::unique_ptr<NoteMemory>> memories;
    for (int32_t i = 0; i < kNoteNodeCount; ++i) {
        memories.push_back(std::make_unique<NoteMemory>(&pool));
        memories.back()->exchange(i, 0.0);
    }
    NoteMemory extra(&pool);
    // Once every node is taken, a further memory stores nothing. Both of its exchanges answer
    // kNoNote and the free count stays at zero.
    EXPECT_EQ(extra.exchange(60, 0.0), kNoNote);
    EXPECT_EQ(extra.exchange(62, 0.0), kNoNote);
    EXPECT_EQ(pool.freeNodeCount(), 0);
}

}  // namespace
