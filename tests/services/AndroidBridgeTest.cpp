/*
 * Exercises the Java bridge with classes that exist only once a test has scripted them. A scripted
 * class is a C++ function that receives each call and returns a JavaValue; the typed Call,
 * CallStatic and GetStatic convert that value to the type asked for, and failures reach the caller
 * as AndroidJavaException. Calls leave entries in the android channel of the journal, which the
 * tests read by position. The class table is static, so the fixture empties it together with the
 * journal before each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "services/AndroidBridge.h"

using eng::Journal;
using nlohmann::json;
using svc::AndroidBridge;
using svc::AndroidJavaClass;
using svc::AndroidJavaException;
using svc::AndroidJavaInteger;
using svc::AndroidJavaObject;
using svc::JavaValue;

namespace {

class AndroidBridgeTest : public ::testing::Test {
protected:
    AndroidBridgeTest() {
        Journal::Clear();
        AndroidBridge::ClearClasses();
    }
};

// What a throwing call said, or "" when it did not throw.
template <class F>
std::string ThrownBy(F&& f) {
    // Catches the bridge's own exception type alone. Any other type passes through and fails the
    // test, so a match below also shows that the error was wrapped.
    try {
        f();
    } catch (const AndroidJavaException& e) {
        return e.what();
    }
    return {};
}

TEST_F(AndroidBridgeTest, EveryClassIsAbsentAndSaysWhich) {
    EXPECT_NE(ThrownBy([] { AndroidJavaClass c("com.example.Player"); }).find("com.example.Player"),
              std::string::npos);
    EXPECT_NE(
        ThrownBy([] { AndroidJavaObject o("java.lang.StringBuilder", "x"); }).find("java.lang.StringBuilder"),
        std::string::npos);
    // Catchable as a plain std::exception too.
    EXPECT_THROW(AndroidJavaClass("android.os.Build"), std::exception);

    const auto entries = Journal::Entries("android");
    // A failed lookup is still recorded, so three throwing constructions leave three entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["call"], "class");
    EXPECT_EQ(entries[0]["class"], "com.example.Player");
    EXPECT_TRUE(entries[0].contains("error"));
    EXPECT_EQ(entries[1]["call"], "new");
    EXPECT_EQ(entries[1]["args"], json::array({"x"}));
}

TEST_F(AndroidBridgeTest, AScriptedClassAnswersStaticCalls) {
    std::vector<std::string> calls;
    AndroidBridge::ScriptClass(
        "com.example.Device", [&](std::string_view method, const std::vector<JavaValue>& args) -> JavaValue {
            calls.push_back(std::string(method));
            if (method == "getSdkInt") return 33;
            if (method == "getModel") return std::string("Pixel");
            if (method == "isTablet") return false;
            if (method == "twice")
                return AndroidJavaInteger{2 * std::get<AndroidJavaInteger>(args.at(0)).value};
            // std::get throws on the wrong alternative, so this also checks that 1 arrives as an
            // int and 2LL as a long long.
            if (method == "sum") return std::get<int>(args.at(0)) + std::get<long long>(args.at(1));
            if (method == "fail") throw std::runtime_error("boom");
            // Calls without a branch above, such as vibrate, get a default JavaValue.
            return {};
        });
    AndroidJavaClass device("com.example.Device");
    EXPECT_EQ(device.CallStatic<int>("getSdkInt"), 33);
    EXPECT_EQ(device.CallStatic<std::string>("getModel"), "Pixel");
    EXPECT_FALSE(device.CallStatic<bool>("isTablet"));
    EXPECT_EQ(device.CallStatic<int>("twice", AndroidJavaInteger{21}), 42) << "an Integer unboxes to int";
    EXPECT_EQ(device.CallStatic<long long>("sum", 1, 2LL), 3);
    device.CallStatic("vibrate", 100, "pattern", 0.5f, true);
    EXPECT_EQ(calls.size(), 6u);

    // The handler runs and returns its string; it is the conversion to int that throws, naming
    // both types.
    EXPECT_NE(ThrownBy([&] { device.CallStatic<int>("getModel"); }).find("String, not a int"),
              std::string::npos);
    EXPECT_NE(ThrownBy([&] { device.CallStatic("fail"); }).find("boom"), std::string::npos);

    const auto entries = Journal::Entries("android");
    // Creating the class object takes entry 0, so the sixth call, vibrate, is entry 6 and the
    // fourth, twice, is entry 4.
    const json& vibrate = entries[6];
    EXPECT_EQ(vibrate["call"], "CallStatic");
    EXPECT_EQ(vibrate["name"], "vibrate");
    // 0.5 is exact in binary, so the float compares equal to the double here.
    EXPECT_EQ(vibrate["args"], (json::array({100, "pattern", 0.5, true})));
    // A boxed Integer is recorded inside an object, which keeps it apart from a plain int.
    EXPECT_EQ(entries[4]["args"], json::array({json{{"Integer", 21}}}));
    EXPECT_EQ(entries[4]["result"], (json{{"Integer", 42}}));
    EXPECT_EQ(entries.back()["error"], "com.example.Device.fail: boom");
}

TEST_F(AndroidBridgeTest, ObjectsComeBackAndTheirCallsReachTheirClass) {
    std::vector<std::string> seen;
    // This form of script gets the whole JavaCall, so it can tell a call on an object from a
    // static one. Reading a static field arrives here as well, under the field's name.
    AndroidBridge::ScriptClassCalls("com.example.Host", [&](const svc::JavaCall& call) -> JavaValue {
        // The new object belongs to another class, and calls on it go to that class's handler.
        if (call.name == "currentActivity") return AndroidBridge::NewObject("com.example.Activity");
        return {};
    });
    AndroidBridge::ScriptClassCalls("com.example.Activity", [&](const svc::JavaCall& call) -> JavaValue {
        seen.push_back(std::string(call.name) + (call.instance ? "@obj" : "@static"));
        if (call.name == "getPackageName") return std::string("com.vellumark.mergeshot");
        return {};
    });
    AndroidJavaClass host("com.example.Host");
    AndroidJavaObject activity = host.GetStatic<AndroidJavaObject>("currentActivity");
    EXPECT_FALSE(activity.isNull());
    EXPECT_EQ(activity.className(), "com.example.Activity");
    EXPECT_EQ(activity.Call<std::string>("getPackageName"), "com.vellumark.mergeshot");
    AndroidJavaObject made("com.example.Activity", activity);
    // The constructor call arrives as <init> with its instance already set. NewObject added no
    // such line, so it makes an object without running the constructor handler.
    EXPECT_EQ(seen, (std::vector<std::string>{"getPackageName@obj", "<init>@obj"}));

    AndroidJavaObject none =
        host.CallStatic<AndroidJavaObject>("nothing");  // null comes back as a null object
    EXPECT_TRUE(none.isNull());
    EXPECT_NE(ThrownBy([&] { none.Call("anything"); }).find("null object"), std::string::npos);

    // The object outlives its class here. Its next call fails and names the class, so holding an
    // object does not keep the class scripted.
    AndroidBridge::RemoveClass("com.example.Activity");
    EXPECT_NE(ThrownBy([&] { activity.Call("finish"); }).find("com.example.Activity"), std::string::npos);
}

}  // namespace
