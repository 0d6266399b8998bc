// Clean-up that runs when the module holding the calling code is unloaded
// (or at exit, when it never is), and leaves nothing behind once it has run.
//
// std::atexit is not that in every build: a module whose atexit resolves to
// the process-wide one (as under ThreadSanitizer, which supplies its own)
// leaves the handler registered after the module is gone, and the process
// then calls into unmapped code at exit. A function-local static's
// destructor is registered for the module it belongs to and runs when that
// module is unloaded, in the same order the atexit handlers had.
#pragma once

namespace axo {

// Call once per load, where the handler's resources have been made; later
// calls do nothing.
template <void (*Release)()>
void releaseAtModuleUnload()
{
    static const struct Guard
    {
        ~Guard() { Release(); }
    } guard;
    (void)guard;
}

} // namespace axo
