# Precompiled headers: the third-party headers most sources of an area include
# (Qt, JUCE, gRPC, protobuf, glog, GoogleTest), parsed once per area instead of
# once per source. The test programs and benchmarks of one area share one header
# through REUSE_FROM: a small donor program per area carries it, built with the
# same flags as the programs that reuse it (the compiler rejects a header made
# with other PIC, debug or macro settings).
# The clang fuzz tree builds only the song-model library and its fuzz targets:
# it goes without.
if(QUORVEL_FUZZ)
  set(quorvel_pch_default OFF)
else()
  set(quorvel_pch_default ON)
endif()
option(QUORVEL_PCH "Precompile the heavy third-party headers" ${quorvel_pch_default})

set(QUORVEL_PCH_STD
  <algorithm> <array> <atomic> <cmath> <cstdint> <functional> <map> <memory>
  <mutex> <optional> <string> <utility> <vector>)
set(QUORVEL_PCH_QT_CORE
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QMap> <QObject> <QPointer>
  <QString> <QStringList> <QTimer> <QUrl> <QVariant>)
set(QUORVEL_PCH_QT_WIDGETS
  <QAction> <QApplication> <QCheckBox> <QCursor> <QDialog> <QGraphicsScene>
  <QGraphicsSceneMouseEvent> <QGraphicsView> <QHBoxLayout> <QIcon> <QImage>
  <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPixmap> <QPushButton>
  <QScrollBar> <QUndoCommand> <QVBoxLayout> <QWidget>)
set(QUORVEL_PCH_PROTOBUF <google/protobuf/message.h> <google/protobuf/repeated_field.h>)
set(QUORVEL_PCH_GRPC <grpcpp/grpcpp.h>)
set(QUORVEL_PCH_JUCE
  <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_audio_basics/juce_audio_basics.h>
  <juce_audio_devices/juce_audio_devices.h> <juce_audio_processors/juce_audio_processors.h>)
set(QUORVEL_PCH_GLOG <glog/logging.h>)

# The header set of each area.
set(QUORVEL_PCH_lib ${QUORVEL_PCH_STD} ${QUORVEL_PCH_QT_CORE} ${QUORVEL_PCH_GLOG} ${QUORVEL_PCH_PROTOBUF})
set(QUORVEL_PCH_engine ${QUORVEL_PCH_STD} ${QUORVEL_PCH_GLOG} ${QUORVEL_PCH_JUCE})
set(QUORVEL_PCH_app
  ${QUORVEL_PCH_STD} ${QUORVEL_PCH_QT_CORE} ${QUORVEL_PCH_QT_WIDGETS} ${QUORVEL_PCH_GLOG}
  ${QUORVEL_PCH_PROTOBUF} ${QUORVEL_PCH_GRPC})

# quorvel_precompile(<target> <area>): the area's headers on a library of our own.
function(quorvel_precompile target area)
  if(QUORVEL_PCH)
    target_precompile_headers(${target} PRIVATE ${QUORVEL_PCH_${area}})
  endif()
endfunction()

# The area a test program or benchmark belongs to, from the libraries it links:
# the editor's, the engine's or the song model's; empty for the small programs
# on Qt Core alone, which gain nothing from a shared header.
function(quorvel_program_area out_var)
  set(area)
  if("quorvel_app" IN_LIST ARGN)
    set(area app)
  elseif("AudioGraphLibrary" IN_LIST ARGN)
    set(area engine)
  elseif("quorvel_lib" IN_LIST ARGN OR "synthesis_standin_core" IN_LIST ARGN
      OR "synthesis_standin_launcher" IN_LIST ARGN OR "quorvel_dictgen_lib" IN_LIST ARGN)
    set(area lib)
  endif()
  set(${out_var} ${area} PARENT_SCOPE)
endfunction()

# The library that names an area. The editor's programs also get the root's
# default seams, as the editor does.
function(quorvel_area_libraries out_var area)
  set(libs)
  if(area STREQUAL "app")
    set(libs quorvel_app quorvel_default_seams)
  elseif(area STREQUAL "engine")
    set(libs AudioGraphLibrary)
  elseif(area STREQUAL "lib")
    set(libs quorvel_lib)
  endif()
  set(${out_var} ${libs} PARENT_SCOPE)
endfunction()

# quorvel_share_precompiled(<target> <kind> <area> <libs>...): lets a test program
# (kind "test") or benchmark ("bench") reuse its area's header. The donor links
# what every program of its kind and area links, so their flags agree. Macros a
# program adds of its own are harmless as long as no precompiled header names
# them; QtTest's folder macros (QT_TESTCASE_BUILDDIR) differ per program, so no
# QtTest header goes into a shared one and the donors do not link QtTest.
function(quorvel_share_precompiled target kind area)
  if(NOT QUORVEL_PCH OR NOT area)
    return()
  endif()
  set(donor quorvel_pch_${kind}_${area})
  if(NOT TARGET ${donor})
    set(donor_source ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
    if(NOT EXISTS ${donor_source})
      file(WRITE ${donor_source}
        "// Carries the precompiled header the ${kind} programs of this area reuse.\nint main() { return 0; }\n")
    endif()
    add_executable(${donor} ${donor_source})
    target_link_libraries(${donor} PRIVATE ${ARGN})
    quorvel_warnings(${donor})
    set(headers ${QUORVEL_PCH_${area}})
    if(kind STREQUAL "test")
      list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()
