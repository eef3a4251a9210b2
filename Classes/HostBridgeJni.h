#pragma once
// The host bridge's Java end: every message sent with sendToHost is handed to
//   static void org.candygame.HostBridge.receive(String method, HashMap<String, String> params)
// (params null for a message sent without them) on the thread that sent it.
//
// Only JNI is used here, no Android class, so a desktop JVM runs the same code as the
// phone (tests/jvm). On Android the activity's thread that runs the game already has
// the app's class loader, so connect from there (the game's main function).
#include <jni.h>

#include <string>

#include "HostBridge.h"

constexpr const char* kJavaHostClass = "org/candygame/HostBridge";

// Looks the class and its method up once and routes sendToHost to it. False, with a log
// line, when the class or the method is missing; messages then go to the log only.
bool connectHostBridgeToJava(JavaVM* vm, const char* className = kJavaHostClass);
// Stops handing messages to Java and lets the class go.
void disconnectHostBridgeFromJava();

// `text` (UTF-8) as a Java string. JNI's NewStringUTF takes a modified UTF-8 that
// differs from the real one for characters outside the first plane and for NUL bytes;
// this goes through UTF-16 instead. Bytes that are not valid UTF-8 become U+FFFD, as in
// the desktop's JSON lines. A new local reference, or null when Java is out of memory.
jstring javaStringFromUtf8(JNIEnv* env, const std::string& text);
