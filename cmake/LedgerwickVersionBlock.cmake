# ledgerwick_add_version_block(<target> [FILE_DESCRIPTION text] [INTERNAL_NAME text]
#                              [ORIGINAL_FILENAME text] [FILE_VERSION x.y.z.w] [COMMENTS text])
#
# Gives an executable the program's version block (Windows version-resource layout, string
# table 040904E4) in its ELF section ".ledgerwick_version", where TEPInfoExe and the about window
# read it. The block is generated at build time by ledgerwick_make_version_block from the
# project's version and the LEDGERWICK_WEB_ADDRESS cache setting (its "Comments" value).
# Call it in the CMakeLists.txt that creates the target. The bytes are also written to
# <binary dir>/version_block/<target>.verblock for tests.
function(ledgerwick_add_version_block target)
  cmake_parse_arguments(V ""
    "FILE_DESCRIPTION;INTERNAL_NAME;ORIGINAL_FILENAME;FILE_VERSION;COMMENTS" "" ${ARGN})
  if(NOT DEFINED V_FILE_DESCRIPTION)
    set(V_FILE_DESCRIPTION "Ledgerwick")
  endif()
  if(NOT DEFINED V_INTERNAL_NAME)
    set(V_INTERNAL_NAME "Ledgerwick")
  endif()
  if(NOT DEFINED V_ORIGINAL_FILENAME)
    set(V_ORIGINAL_FILENAME "ledgerwick")
  endif()
  if(NOT DEFINED V_FILE_VERSION)
    set(V_FILE_VERSION "${CMAKE_PROJECT_VERSION}")
  endif()
  if(NOT DEFINED V_COMMENTS)
    set(V_COMMENTS "${LEDGERWICK_WEB_ADDRESS}")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/version_block)
  set(bin ${dir}/${target}.verblock)
  set(cpp ${dir}/${target}_version_block.cpp)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${bin} ${cpp}
    COMMAND ledgerwick_make_version_block --out-bin ${bin} --out-cpp ${cpp}
            --version ${V_FILE_VERSION} --table 040904E4
            "CompanyName=Brambleton Software"
            "FileDescription=${V_FILE_DESCRIPTION}"
            "FileVersion=${V_FILE_VERSION}"
            "InternalName=${V_INTERNAL_NAME}"
            "LegalCopyright=Copyright (C) 2025 Brambleton Software"
            "OriginalFilename=${V_ORIGINAL_FILENAME}"
            "ProductName=Ledgerwick"
            "ProductVersion=${V_FILE_VERSION}"
            "Comments=${V_COMMENTS}"
    DEPENDS ledgerwick_make_version_block
    COMMENT "Version block for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
