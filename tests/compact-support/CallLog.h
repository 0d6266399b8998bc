// One log of calls shared by the recording doubles of a test, so that a test
// checks the order across listener, frame, editor and views.
#pragma once

#include <string>
#include <vector>

namespace CompactTest {

class CallLog
{
public:
    void add(std::string entry) { entries.push_back(std::move(entry)); }
    void clear() { entries.clear(); }
    const std::vector<std::string>& all() const { return entries; }
    // Entries starting with prefix, in order.
    std::vector<std::string> matching(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : entries)
            if (entry.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry);
        return found;
    }

private:
    std::vector<std::string> entries;
};

} // namespace CompactTest
