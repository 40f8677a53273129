// Linked into every component library: the version stamp GetFileVersion finds in the file.

#ifndef ZV_FILE_VERSION
#error "ZV_FILE_VERSION is set by zv_add_component_library's build"
#endif

namespace {

[[gnu::used]] const char kVersionMarker[] = "ZVFILEVERSION=" ZV_FILE_VERSION;

} // namespace
