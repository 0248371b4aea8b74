// Linked into every fuzz target: leaks that are not ours and would end every run.
// Fontconfig's configuration, loaded by the platform plugin and the PDF renderer's font
// lookup, is kept until exit by design.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
