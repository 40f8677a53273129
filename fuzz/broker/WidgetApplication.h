#pragma once

#include <QApplication>
#include <QFontDatabase>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ZV_FUZZ_LEAK_CHECKS 1
#endif
#endif

// Included by one file of each fuzz target of forms.

// Leak reports name the functions they come through: the frames come from the unwinder that
// reads the libraries' tables (Qt and fontconfig keep no frame pointers), as deep as the rule
// below needs.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=16";
}

// Qt's cache of fallback font patterns loses some of the patterns it makes as text in scripts
// the form's font lacks is laid out.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QFontEngineMultiFontConfig::getMatchPatternForFallback\n";
}

// The application the fuzz targets of forms run in, made once and never destroyed: the font
// engines, faces and glyphs Qt's font cache keeps stay reachable from it until the process
// ends. A static one went at exit before the leak check and left them unreachable; only rules
// naming whole libraries kept those reports quiet, and with them every real leak under Qt.
inline void StartWidgetApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *application = new QApplication(*argc, *argv); // lives as long as the process
    (void)application;
    // fontconfig loses a little of its configuration, once, as Qt first fills its font
    // database: filled here, with that one call left out of the leak check.
#ifdef ZV_FUZZ_LEAK_CHECKS
    __lsan::ScopedDisabler fontconfigSetUp;
#endif
    (void)QFontDatabase::families();
}
