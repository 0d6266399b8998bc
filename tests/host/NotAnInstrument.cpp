// A loadable module laid out as a bundle but without an entry point.
extern "C" __attribute__((visibility("default"))) int axoNotAnInstrument()
{
    return 1;
}
