// fontconfig leaks a few bytes while it parses its configuration, once per
// process; LeakSanitizer would otherwise fail every test that makes a font.
// Link this into test executables that draw or measure text.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
