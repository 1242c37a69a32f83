// The resources of this library are attached by qt_add_resources; this file
// only gives the library a translation unit of its own.
namespace ac { int resourcesLinked() { return 1; } }
