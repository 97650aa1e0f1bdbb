// Keeps the support library non-empty before any support code exists.
namespace korvex::test { int supportAnchor() { return 0; } }
