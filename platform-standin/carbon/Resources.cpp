// Resource Manager stand-in. Resource files do not exist here; tests place
// resources in a small table, and Get1Resource hands out copies so that a
// released handle never aliases the table.
#include <Carbon/CarbonResources.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct TestResource
{
    ResType type;
    ResID identifier;
    std::vector<char> bytes;
};

// A handle points at the first field, the master pointer.
struct HandleBlock
{
    Ptr data;
    Size size;
};

std::vector<TestResource>& testResources()
{
    static std::vector<TestResource> resources;
    return resources;
}

OSErr lastError = 0;

TestResource* findTestResource(ResType type, ResID identifier)
{
    for (TestResource& resource : testResources())
        if (resource.type == type && resource.identifier == identifier)
            return &resource;
    return nullptr;
}

}  // namespace

extern "C" {

Handle Get1Resource(ResType type, ResID identifier)
{
    const TestResource* const resource = findTestResource(type, identifier);
    if (resource == nullptr) {
        lastError = resNotFound;
        return nullptr;
    }
    HandleBlock* const block = static_cast<HandleBlock*>(std::malloc(sizeof(HandleBlock)));
    if (block == nullptr) {
        lastError = resNotFound;
        return nullptr;
    }
    const Size size = static_cast<Size>(resource->bytes.size());
    // One byte more so that an empty resource still has a master pointer.
    block->data = static_cast<Ptr>(std::malloc(static_cast<size_t>(size) + 1));
    if (block->data == nullptr) {
        std::free(block);
        lastError = resNotFound;
        return nullptr;
    }
    if (size > 0)
        std::memcpy(block->data, resource->bytes.data(), static_cast<size_t>(size));
    block->size = size;
    lastError = 0;
    return &block->data;
}

Size GetHandleSize(Handle handle)
{
    if (handle == nullptr)
        return 0;
    return reinterpret_cast<HandleBlock*>(handle)->size;
}

void ReleaseResource(Handle handle)
{
    if (handle == nullptr)
        return;
    HandleBlock* const block = reinterpret_cast<HandleBlock*>(handle);
    std::free(block->data);
    std::free(block);
}

OSErr ResError(void)
{
    return lastError;
}

void AxoSetTestResource(ResType type, ResID identifier, const void* data, Size size)
{
    std::vector<TestResource>& resources = testResources();
    for (auto it = resources.begin(); it != resources.end(); ++it) {
        if (it->type == type && it->identifier == identifier) {
            resources.erase(it);
            break;
        }
    }
    if (data == nullptr || size < 0)
        return;
    const char* const bytes = static_cast<const char*>(data);
    resources.push_back(TestResource{type, identifier, std::vector<char>(bytes, bytes + size)});
}

void AxoClearTestResources(void)
{
    testResources().clear();
}

}  // extern "C"
