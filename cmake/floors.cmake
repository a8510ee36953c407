# The floors of the libraries and programs under src/: which may use which. The configure step checks
# every link of theirs against this table once all targets are known (tx_check_floors in
# cmake/floor_check.cmake), scripts/check-unity checks every include of their files against it, and
# the Floors table of docs/architecture.md says the same in words (check-unity fails where the two
# differ).
#
# tx_floor(<floor> <library> [USES <library>... | EARLIER] [QT <module>...] [OUTSIDE <name>...])
#   A library uses any library on a lower floor, and on its own floor only those named after USES
#   (EARLIER: every one listed before it on that floor). QT names every Qt module it compiles
#   against, through its own links or the public links of the libraries it uses (none when
#   absent). OUTSIDE names the outside libraries (tx_outside below) it links itself.
#
# tx_outside(<name> [EVERYWHERE] LINK <regular expression>...)
#   An outside library, as its link items are written: imported targets, or the files pkg-config
#   names. EVERYWHERE: any library may link it.

tx_outside("the C library" EVERYWHERE LINK "^Threads::Threads$" "^dl$" "/libpthread[.]")
tx_outside("nlohmann/json" LINK "^nlohmann_json::nlohmann_json$")
tx_outside(OpenCV LINK "/libopencv_[a-z]+[.]")
tx_outside(FFmpeg LINK "^PkgConfig::TX_FFMPEG$")
tx_outside("Rubber Band" LINK "^PkgConfig::TX_RUBBERBAND$")
tx_outside(FFTW LINK "^PkgConfig::TX_FFTW3F$")
# dlib with the image, BLAS, LAPACK and SQLite libraries its pkg-config file names.
tx_outside(dlib LINK "/libdlib[.]" "/lib(png|z|jpeg|blas|lapack|sqlite3)[.]")
tx_outside("eSpeak NG" LINK "/libespeak-ng[.]")
tx_outside(PocketSphinx LINK "/lib(pocketsphinx|sphinxad|sphinxbase)[.]")
tx_outside(LibRaw LINK "^PkgConfig::TX_LIBRAW$")
tx_outside(libwebp LINK "^PkgConfig::TX_WEBPDEMUX$")

# 1 platform
tx_floor(1 tx_platform_sys QT Core OUTSIDE "nlohmann/json")
tx_floor(1 tx_platform_image USES tx_platform_sys QT Core Gui OUTSIDE OpenCV)
tx_floor(1 tx_platform_media USES tx_platform_sys tx_platform_image QT Core Gui Multimedia OUTSIDE FFmpeg "Rubber Band")
tx_floor(1 tx_platform_dsp OUTSIDE FFTW)
tx_floor(1 tx_platform_vision USES tx_platform_image QT Core Gui OUTSIDE dlib OpenCV)
tx_floor(1 tx_platform_speech USES tx_platform_sys tx_platform_dsp QT Core OUTSIDE "eSpeak NG")
tx_floor(1 tavrix-speech USES tx_platform_dsp OUTSIDE PocketSphinx)
# 2 document
tx_floor(2 tx_model QT Core OUTSIDE "nlohmann/json")
# 3 editing
tx_floor(3 tx_editor QT Core)
# 4 engines
tx_floor(4 tx_effects QT Core Gui)
tx_floor(4 tx_audio QT Core Gui)
tx_floor(4 tx_audio_kernels USES tx_audio QT Core Gui)
tx_floor(4 tx_media QT Core Gui OUTSIDE FFmpeg LibRaw libwebp)
# 5 output and catalogues
tx_floor(5 tx_render QT Core Gui)
tx_floor(5 tx_presets QT Core Gui)
# 6 tools
tx_floor(6 tx_speed QT Core Gui)
tx_floor(6 tx_looks QT Core Gui)
tx_floor(6 tx_collage QT Core Gui)
tx_floor(6 tx_cover QT Core Gui)
tx_floor(6 tx_tools_auto QT Core Gui)
tx_floor(6 tx_tools_captions QT Core Gui)
tx_floor(6 tx_tools_voice USES tx_tools_captions QT Core Gui)
tx_floor(6 tx_browser QT Core Gui)
# 7 interface: the theme, the kit, then the views in this order; the manual, then the help window
tx_floor(7 tx_ui_theme QT Core Gui)
tx_floor(7 tx_ui_kit USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_timeline USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_inspector USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_panels USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_window USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_browser USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_mixer USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_collage USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_cover USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_auto USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_looks USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_captions USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_voice USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_settings USES EARLIER QT Core Gui Widgets)
tx_floor(7 tx_ui_manual QT Core)
tx_floor(7 tx_ui_help USES tx_ui_theme tx_ui_kit tx_ui_manual QT Core Gui Widgets)
# 8 program
tx_floor(8 tx_single_instance QT Core Network)
tx_floor(8 tx_app USES tx_single_instance QT Core Gui Widgets Network Multimedia DBus)
tx_floor(8 tavrix USES EARLIER QT Core Gui Widgets Network)
