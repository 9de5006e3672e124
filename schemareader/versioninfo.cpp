// The library's version facts, kept in an ELF section of their own so that
// tools read them from the file without loading it.

namespace {

[[maybe_unused]] __attribute__((section(".orlenta_version"), used)) constexpr char versionInfo[] =
    "FileDescription=Orlenta\n"
    "ProductName=Orlenta\n"
    "FileVersion=19.4.0.0\n"
    "ProductVersion=19.4.0\n";

} // namespace
