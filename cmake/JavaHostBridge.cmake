# The host bridge's Java end on a desktop JDK: the JNI side (Classes/HostBridgeJni.cpp)
# as a library of its own, the Android project's Java sources that need no Android class
# compiled with javac, and what the JVM suite (tests/jvm) needs to start a JVM.
# Without a JDK the suite still builds and skips, saying why.
find_package(Java 11 COMPONENTS Development QUIET)
# The JDK that javac belongs to, so jni.h and libjvm come from the same one (Debian has
# no /usr/lib/jvm/default-java unless default-jdk is installed).
if(Java_JAVAC_EXECUTABLE AND NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME)
  get_filename_component(_javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
  get_filename_component(_jdk_bin ${_javac_real} DIRECTORY)
  get_filename_component(JAVA_HOME ${_jdk_bin} DIRECTORY)
endif()
find_package(JNI QUIET COMPONENTS JVM)

set(GAME_JAVA_SOURCES
  ${CMAKE_SOURCE_DIR}/android/app/src/main/java/org/candygame/HostBridge.java
  ${CMAKE_SOURCE_DIR}/android/app/src/main/java/org/candygame/SafeArea.java)
set(GAME_JAVA_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/jvm/RecordingListener.java)
set(GAME_JAVA_CLASSES ${CMAKE_BINARY_DIR}/java-classes)

if(Java_JAVAC_EXECUTABLE AND JNI_INCLUDE_DIRS AND JAVA_JVM_LIBRARY)
  set(GAME_HAVE_JDK ON)
  # Class files a JVM of Java 8 or later reads, as Android's tools expect.
  add_custom_command(
    OUTPUT ${GAME_JAVA_CLASSES}/org/candygame/HostBridge.class
           ${GAME_JAVA_CLASSES}/org/candygame/test/RecordingListener.class
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_JAVA_CLASSES}
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 8 -Xlint:all,-options -Werror -d ${GAME_JAVA_CLASSES}
            ${GAME_JAVA_SOURCES} ${GAME_JAVA_TEST_SOURCES}
    DEPENDS ${GAME_JAVA_SOURCES} ${GAME_JAVA_TEST_SOURCES}
    COMMENT "javac: the host bridge's Java classes")
  add_custom_target(java_classes ALL
    DEPENDS ${GAME_JAVA_CLASSES}/org/candygame/HostBridge.class)

  add_library(host_bridge_jni STATIC ${CMAKE_SOURCE_DIR}/Classes/HostBridgeJni.cpp)
  target_include_directories(host_bridge_jni PUBLIC ${JNI_INCLUDE_DIRS})
  target_link_libraries(host_bridge_jni PUBLIC game ${JAVA_JVM_LIBRARY})
  message(STATUS "JDK for the host bridge's JVM suite: ${Java_JAVAC_EXECUTABLE}, ${JAVA_JVM_LIBRARY}")
else()
  set(GAME_HAVE_JDK OFF)
  message(STATUS "No JDK found (javac, jni.h, libjvm): the JVM suite will skip; scripts/install-deps.sh installs one")
endif()

if(TARGET jvm_tests)
  if(GAME_HAVE_JDK)
    target_link_libraries(jvm_tests PRIVATE host_bridge_jni)
    add_dependencies(jvm_tests java_classes)
    target_compile_definitions(jvm_tests PRIVATE GAME_JAVA_CLASSES="${GAME_JAVA_CLASSES}")
  else()
    target_compile_definitions(jvm_tests PRIVATE GAME_NO_JDK=1)
  endif()
endif()
