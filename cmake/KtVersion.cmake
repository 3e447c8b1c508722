# The one version of the project, as a header every program includes for its --version.
include_guard(GLOBAL)

# Raised whenever a key of the batch checker's JSON report changes meaning or goes away.
set(KT_REPORT_SCHEMA_VERSION 3)

set(KT_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kt_version.h.in ${KT_GENERATED_DIR}/kt_version.h @ONLY)
add_library(KtVersion INTERFACE)
add_library(Kt::Version ALIAS KtVersion)
target_include_directories(KtVersion INTERFACE ${KT_GENERATED_DIR})
