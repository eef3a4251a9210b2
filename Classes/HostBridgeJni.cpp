#include "HostBridgeJni.h"

#include <cstdint>
#include <vector>

#include "Utf8.h"
#include "engine/Log.h"

namespace {

// Everything looked up once: classes as global references, so they stay valid on every
// later call from any attached thread.
struct JavaEnd {
    JavaVM* vm = nullptr;
    jclass bridge = nullptr;
    jmethodID receive = nullptr;
    jclass hashMap = nullptr;
    jmethodID hashMapInit = nullptr;
    jmethodID hashMapPut = nullptr;
};

JavaEnd& javaEnd() {
    static JavaEnd end;
    return end;
}

// A Java exception raised by a call of ours is written to the JVM's error output and
// cleared: the game goes on whatever the host does with a message.
bool cleared(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

// The same, without a word: for a lookup whose failure is reported by a log line of ours.
bool clearedQuietly(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

JNIEnv* currentEnv(JavaVM* vm) {
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_EDETACHED) {
        // A thread the JVM does not know yet (not the game's thread on Android, where the
        // activity starts it): attached as a daemon, so it never holds the JVM open.
        if (vm->AttachCurrentThreadAsDaemon(&env, nullptr) != JNI_OK) return nullptr;
    } else if (status != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

void deliver(const std::string& method, const HostParams* params) {
    JavaEnd& end = javaEnd();
    if (end.vm == nullptr) return;
    JNIEnv* env = currentEnv(end.vm);
    if (env == nullptr) {
        engine::log("host: no Java environment on this thread; %s not delivered", method.c_str());
        return;
    }
    // Every local reference made for this message lives in its own frame and goes with it:
    // the game's thread never returns to Java, so nothing else would free them.
    jint capacity = 4 + 3 * static_cast<jint>(params != nullptr ? params->size() : 0);
    if (env->PushLocalFrame(capacity) != JNI_OK) {
        cleared(env);
        engine::log("host: Java is out of memory; %s not delivered", method.c_str());
        return;
    }
    bool ok = true;
    jstring jmethod = javaStringFromUtf8(env, method);
    ok = jmethod != nullptr && !cleared(env);
    jobject jparams = nullptr;
    if (ok && params != nullptr) {
        jparams = env->NewObject(end.hashMap, end.hashMapInit);
        ok = jparams != nullptr && !cleared(env);
        for (auto it = params->begin(); ok && it != params->end(); ++it) {
            jstring key = javaStringFromUtf8(env, it->first);
            ok = key != nullptr && !cleared(env);
            jstring value = ok ? javaStringFromUtf8(env, it->second) : nullptr;
            ok = ok && value != nullptr && !cleared(env);
            if (!ok) break;
            jobject previous = env->CallObjectMethod(jparams, end.hashMapPut, key, value);
            ok = !cleared(env);
            // Freed at once, so a long dictionary needs no more room than one entry.
            env->DeleteLocalRef(previous);
            env->DeleteLocalRef(key);
            env->DeleteLocalRef(value);
        }
    }
    if (ok) {
        env->CallStaticVoidMethod(end.bridge, end.receive, jmethod, jparams);
        if (cleared(env)) engine::log("host: the Java side threw on %s", method.c_str());
    } else {
        engine::log("host: %s could not be handed to Java", method.c_str());
    }
    env->PopLocalFrame(nullptr);
}

}  // namespace

jstring javaStringFromUtf8(JNIEnv* env, const std::string& text) {
    std::vector<jchar> units;
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        uint32_t code = decodeUtf8(text, i, length);
        if (length == 0) {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (code >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(code));
        }
    }
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

bool connectHostBridgeToJava(JavaVM* vm, const char* className) {
    disconnectHostBridgeFromJava();
    JNIEnv* env = vm != nullptr ? currentEnv(vm) : nullptr;
    if (env == nullptr) {
        engine::log("host: no Java VM to connect to; messages go to the log only");
        return false;
    }
    JavaEnd found;
    found.vm = vm;
    jclass bridge = env->FindClass(className);
    jclass hashMap = !clearedQuietly(env) && bridge != nullptr ? env->FindClass("java/util/HashMap") : nullptr;
    if (bridge == nullptr || hashMap == nullptr || clearedQuietly(env)) {
        engine::log("host: the Java class %s is missing; messages go to the log only", className);
        env->DeleteLocalRef(bridge);
        return false;
    }
    found.receive = env->GetStaticMethodID(bridge, "receive", "(Ljava/lang/String;Ljava/util/HashMap;)V");
    if (!clearedQuietly(env) && found.receive != nullptr) {
        found.hashMapInit = env->GetMethodID(hashMap, "<init>", "()V");
        if (!clearedQuietly(env))
            found.hashMapPut = env->GetMethodID(hashMap, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
        clearedQuietly(env);
    }
    if (found.receive == nullptr || found.hashMapInit == nullptr || found.hashMapPut == nullptr) {
        engine::log("host: %s has no static receive(String, HashMap); messages go to the log only", className);
        env->DeleteLocalRef(bridge);
        env->DeleteLocalRef(hashMap);
        return false;
    }
    found.bridge = static_cast<jclass>(env->NewGlobalRef(bridge));
    found.hashMap = static_cast<jclass>(env->NewGlobalRef(hashMap));
    env->DeleteLocalRef(bridge);
    env->DeleteLocalRef(hashMap);
    if (found.bridge == nullptr || found.hashMap == nullptr) {
        cleared(env);
        if (found.bridge != nullptr) env->DeleteGlobalRef(found.bridge);
        if (found.hashMap != nullptr) env->DeleteGlobalRef(found.hashMap);
        engine::log("host: Java is out of memory; messages go to the log only");
        return false;
    }
    javaEnd() = found;
    setHostTransport(deliver);
    return true;
}

void disconnectHostBridgeFromJava() {
    JavaEnd& end = javaEnd();
    if (end.vm == nullptr) return;
    setHostTransport(nullptr);
    if (JNIEnv* env = currentEnv(end.vm)) {
        env->DeleteGlobalRef(end.bridge);
        env->DeleteGlobalRef(end.hashMap);
    }
    end = JavaEnd();
}
