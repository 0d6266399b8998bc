// Reading a description of a few thousand nodes, beside expat's own parse of
// the same bytes with empty handlers (the floor the reader builds on).
#include "lattice/uidescription/UIDescription.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <string>

namespace {

using namespace Lattice;

// Builds about five thousand elements: 200 bitmaps, 200 colours, 600 control tags, then 20
// templates of 100 knob views, each view holding one attribute element. View v names tag v and
// bitmap v; with v from 0 to 99, both lie within the declared ranges.
std::string generatedDescription()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lattice-ui-description version=\"1\">\n<bitmaps>\n";
    for (int i = 0; i < 200; ++i)
        text += "<bitmap name=\"bitmap" + std::to_string(i) + "\" path=\"b" + std::to_string(i) + ".png\"/>\n";
    text += "</bitmaps>\n<colors>\n";
    for (int i = 0; i < 200; ++i)
        text += "<color name=\"colour" + std::to_string(i) + "\" rgba=\"#102030ff\"/>\n";
    text += "</colors>\n<control-tags>\n";
    for (int i = 0; i < 600; ++i)
        text += "<control-tag name=\"tag" + std::to_string(i) + "\" tag=\"" + std::to_string(i) + "\"/>\n";
    text += "</control-tags>\n";
    for (int t = 0; t < 20; ++t) {
        text += "<template name=\"page" + std::to_string(t) + "\" class=\"CViewContainer\" size=\"600, 400\">\n";
        for (int v = 0; v < 100; ++v)
            text += "\t<view class=\"CKnob\" origin=\"" + std::to_string(v * 6) + ", 10\" size=\"40, 40\" "
                    "control-tag=\"tag" + std::to_string(v) + "\" bitmap=\"bitmap" + std::to_string(v) +
                    "\"><attribute id=\"abcd\" value=\"x\"/></view>\n";
        text += "</template>\n";
    }
    return text + "</lattice-ui-description>\n";
}

const std::string& document()
{
    // The text is generated on the first call and kept, so both benchmarks read exactly the same
    // bytes.
    static const std::string text = generatedDescription();
    return text;
}

class TextProvider : public Xml::IContentProvider
{
public:
    // Copies at most size bytes from the current position and advances it, returning 0 once the
    // text is used up. For example, 10000 bytes read with a 4096-byte buffer come back as 4096,
    // 4096 and 1808, then 0.
    int32 readRawData(char* buffer, int32 size) override
    {
        const std::string& text = document();
        const size_t count = std::min(size_t(size), text.size() - position);
        std::copy(text.begin() + long(position), text.begin() + long(position + count), buffer);
        position += count;
        return int32(count);
    }
    void rewind() override { position = 0; }

private:
    size_t position = 0;
};

void BM_UIDescriptionParse(benchmark::State& state)
{
    for (auto _ : state) {
        // A new provider and description each iteration, so every parse starts reading at position
        // 0.
        TextProvider provider;
        UIDescription* const description = new UIDescription("generated");
        description->setXmlContentProvider(&provider);
        benchmark::DoNotOptimize(description->parse());
        description->release();
    }
    // Bytes per second taken over the same text size as BM_ExpatAlone, so the two throughputs
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}
BENCHMARK(BM_UIDescriptionParse)->Unit(benchmark::kMillisecond);

void BM_ExpatAlone(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        XML_Parser const parser = XML_ParserCreate("UTF-8");
        XML_SetElementHandler(parser, [](void*, const char*, const char**) {}, [](void*, const char*) {});
        // The whole text is passed in one call with the final flag set. The handlers are empty, so
        // this measures expat's tokenising alone.
        benchmark::DoNotOptimize(XML_Parse(parser, text.data(), int(text.size()), 1));
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatAlone)->Unit(benchmark::kMillisecond);

} // namespace
