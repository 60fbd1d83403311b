# The system libraries that the framework calls, each as the target PkgConfig::<name>.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

foreach(module egl freetype2 glesv2 jsoncpp libcrypto libcurl libjpeg libnghttp2 libpng libssl
               libturbojpeg libwebp sdl2 sqlite3 zlib)
    pkg_check_modules(${module} QUIET REQUIRED IMPORTED_TARGET ${module})
endforeach()
