# Shared build rules: warnings, sanitizers, one library per subsystem folder.

set(TR527_SANITIZER_FLAGS "")
if(TR527_SANITIZE)
  set(TR527_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
elseif(TR527_TSAN)
  set(TR527_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(TR527_FUZZ)
  # Every sanitizer report ends the run: a report that scrolls by counts as clean.
  set(TR527_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
endif()
if(TR527_SANITIZER_FLAGS)
  add_compile_options(${TR527_SANITIZER_FLAGS})
  if(TR527_FUZZ)
    add_link_options(-fsanitize=address,undefined)
  else()
    add_link_options(${TR527_SANITIZER_FLAGS})
  endif()
endif()

# Warnings are errors in our own code only (not in generated moc or library headers).
function(tr527_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

# A subsystem library from every .cpp in the calling folder.
#   tr527_library(NAME tr527_link DEPS ... [EXCLUDE main.cpp])
function(tr527_library)
  cmake_parse_arguments(A "" "NAME" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(srcs)
    add_library(${A_NAME} STATIC ${srcs} ${headers})
    target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
    tr527_strict(${A_NAME})
  else()
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
  endif()
endfunction()

# The program folder in the build tree: skin/, DefaultData/ and Font/ beside the executable.
function(tr527_stage_program_folder)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/skin ${CMAKE_BINARY_DIR}/skin SYMBOLIC)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/DefaultData ${CMAKE_BINARY_DIR}/DefaultData SYMBOLIC)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/Font)
  foreach(pair IN LISTS TR527_FONT_SOURCES)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 source)
    if(EXISTS ${source})
      file(CREATE_LINK ${source} ${CMAKE_BINARY_DIR}/Font/${name} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# The four private fonts, taken from Debian's freely licensed font packages.
set(TR527_FONT_SOURCES
    "Simplified_Chinese.ttf=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
    "Kestrel-Regular.otf=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
    "NotoSansThai-Regular.ttf=/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"
    "NotoSansCJKtc-Regular.otf=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
