// The host object model through the C interface: a window with a document, forms, images, links,
// location, history and navigator served by the test host.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvn::test {
namespace {

// Name ids the host uses.
enum : int {
    // Ids under which the host stores and finds properties and collections. They come back as the
    // second field of logged calls, such as kWidth 68 in "get 20 68 27" and kFrames 107 in "object
    // 1 107 0".
    kName = 24, kHref = 31, kLinks = 57, kForms = 63, kWidth = 68, kImages = 89, kFrames = 107,
    kHistory = 112, kPlugins = 125, kOptions = 140, kLocation = 153, kElements = 165, kNavigator = 172,
    kMimeTypes = 174, kType = 33,
};

// Handles of the page's objects.
enum : JS_Handle {
    // Handles the host gives each page object, which are the first field of log lines, such as 20
    // for the image and 50 for the location. kMimeHandle packs two numbers, (5 << 16) | 7 =
    // 327687. The Navigator test reads the MIME type through 7 and its enabledPlugin's name
    // through 5.
    kForm1 = 10, kText = 11, kGroup = 12, kRadio1 = 13, kRadio2 = 14, kRadio3 = 15, kButton = 16,
    kForm2 = 17, kSelect = 18, kOption1 = 19, kOption2 = 30, kImage = 20, kLink = 21,
    kNavigatorHandle = 40, kPlugin1 = 41, kPlugin2 = 42, kLocationHandle = 50, kHistoryHandle = 51,
    kMimeHandle = (5 << 16) | 7,
};

// A page: form f1 (text t1, radio group r of three, button b), form f2 (select s with options o1, o2),
// image img1, one link, a location, a history and a navigator with two plugins named x and one MIME type.
class HostModel : public ::testing::Test {
protected:
    // Builds the page with each parent first, because every Add and SetObject takes an object
    // returned by an earlier Add or Create. The number after the collection id comes back as the
    // third field of logged calls, for example 27 for the image in "get 20 68 27".
    void SetUp() override {
        JS_Value* document = host.Document();
        JS_Value* form1 = host.Add(document, kForms, 10, kForm1, "f1");
        host.Add(form1, kElements, 15, kText, "t1");
        JS_Value* group = host.Add(form1, kElements, 33, kGroup, "r");
        // All three radios go into the group's own elements and each also gets the name r, so
        // document.f1.r.length (3) and document.f1.r.name both have something to read.
        for (JS_Handle radio : {kRadio1, kRadio2, kRadio3}) {
            host.Add(group, kElements, 12, radio, "r");
            host.SetProperty(radio, kName, std::string("r"));
        }
        host.Add(form1, kElements, 11, kButton, "b");
        // This stored name is what document.f1.name returns in FormElements.
        host.SetProperty(kForm1, kName, std::string("f1"));
        JS_Value* form2 = host.Add(document, kForms, 10, kForm2, "f2");
        JS_Value* select = host.Add(form2, kElements, 18, kSelect, "s");
        host.Add(select, kOptions, 22, kOption1, "o1");
        host.Add(select, kOptions, 22, kOption2, "o2");
        host.Add(document, kImages, 27, kImage, "img1");
        host.SetProperty(kImage, kName, std::string("img1"));
        // The read-only check expects 120 to survive the later assignment of 5.
        host.SetProperty(kImage, kWidth, 120);
        host.Add(document, kLinks, 28, kLink, "l1");

        // Location and history are not in a collection. They are made with Create and set directly
        // on the window under kLocation and kHistory. The href stored next is the text that '' +
        // location yields.
        JS_Value* location = host.Create(29, kLocationHandle);
        host.SetObject(kWindow, kLocation, location);
        host.SetProperty(kLocationHandle, kHref, std::string("http://h/"));
        host.SetObject(kWindow, kHistory, host.Create(26, kHistoryHandle));

        JS_Value* navigator = host.Create(31, kNavigatorHandle);
        host.SetObject(kWindow, kNavigator, navigator);
        // The value stored under id 179 is what navigator.userAgent returns in the Navigator test.
        host.SetProperty(kNavigatorHandle, 179, std::string("test agent"));
        // Both plugins share the name x, so plugins['x'] has two matches, and the Navigator test
        // expects the second, plugins[1].
        for (JS_Handle plugin : {kPlugin1, kPlugin2}) {
            host.Add(navigator, kPlugins, 32, plugin);
            host.SetProperty(plugin, kName, std::string("x"));
        }
        host.Add(navigator, kMimeTypes, 30, kMimeHandle);
        // The type is stored on 7 and the name on 5, the two halves of kMimeHandle. The log lines
        // "get 7 33 30" and "get 5 24 32" show these reads during mimeTypes['text/x'] and
        // enabledPlugin.name.
        host.SetProperty(7, kType, std::string("text/x"));
        host.SetProperty(5, kName, std::string("viewer"));
    }

    // Runs one script and returns the text of its result, or nothing when the result has no text.
    // Any code other than the three done codes fails the current test, but the text is still
    // returned.
    std::optional<std::string> Text(const std::string& script) {
        const RunResult result = host.Run(script);
        EXPECT_TRUE(result.code == JS_DONE || result.code == JS_DONE_TRUE || result.code == JS_DONE_FALSE)
            << script << " gave " << result.code;
        return result.text;
    }

    // True only when some logged call matches the whole line exactly. The log holds every call
    // since SetUp unless a test clears it.
    bool Logged(const std::string& line) const {
        return std::find(host.log.begin(), host.log.end(), line) != host.log.end();
    }

    TestHost host;
};

TEST_F(HostModel, FormsAreReachedByIndexCollectionNameDocumentAndWindow) {
    EXPECT_EQ(Text("document.forms[0] == document.forms['f1']"), "true");
    EXPECT_EQ(Text("document.f1 == document.forms[0]"), "true");
    EXPECT_EQ(Text("window.f1 == document.forms[0]"), "true");
    EXPECT_EQ(Text("f1 == document.forms[0]"), "true");
    EXPECT_EQ(Text("document.forms[1] == document.f2"), "true");
    EXPECT_EQ(Text("document.forms.length"), "2");
    EXPECT_EQ(Text("typeof join"), "null");  // a global name is not a name of the forms collection
    EXPECT_EQ(Text("img1 == document.images[0]"), "true");
}

TEST_F(HostModel, FormElements) {
    // The elements collection has three entries (t1, r and b), but indexing the form counts the
    // group as its three radios. So t1 is 0, the radios are 1 to 3 and b is 4, which makes f1[2]
    // equal r[1] and f1[9] past the end.
    EXPECT_EQ(Text("document.f1.elements.length"), "3");
    EXPECT_EQ(Text("document.f1.length"), "3");
    EXPECT_EQ(Text("document.f1.name"), "f1");
    EXPECT_EQ(Text("document.f1[0] == document.f1.t1"), "true");
    EXPECT_EQ(Text("document.f1[2] == document.f1.r[1]"), "true");  // the group counts as its members
    EXPECT_EQ(Text("document.f1[4] == document.f1.b"), "true");
    EXPECT_EQ(Text("document.f1.r.length"), "3");
    EXPECT_EQ(Text("document.f1.r.name"), "r");
    EXPECT_EQ(Text("document.f1.r.elements.length"), "3");
    EXPECT_EQ(Text("t1 == document.f1.t1"), "true");  // the document looks into every form
    EXPECT_FALSE(Text("document.f1[9]").has_value());
}

TEST_F(HostModel, SelectOptions) {
    EXPECT_EQ(Text("document.f2.s.options.length"), "2");
    EXPECT_EQ(Text("document.f2.s[1] == document.f2.s.o2"), "true");
    EXPECT_EQ(Text("document.f2.s.options[0] == document.f2.s.o1"), "true");
}

TEST_F(HostModel, PropertiesGoThroughTheCallbacks) {
    // The assignment's value is the script's result, and the set call is logged with the image
    // handle 20 and its 27.
    EXPECT_EQ(Text("document.images[0].src = 'a.gif'"), "a.gif");
    EXPECT_TRUE(Logged("set 20 17 27 a.gif 322"));
    EXPECT_EQ(Text("document.img1.width"), "120");
    EXPECT_TRUE(Logged("get 20 68 27"));
    // The host does not take the write, so the read that follows still yields 120.
    EXPECT_EQ(Text("document.images[0].width = 5; document.images[0].width"), "120");  // read-only
    EXPECT_EQ(Text("document.images['img1'] == document.images[0]"), "true");
    EXPECT_EQ(Text("document.title = 'T'; document.title"), "T");
    // The last field of a logged set is 322 for = and 302 for +=, the codes the lexer's token
    // table gives those operators.
    EXPECT_TRUE(Logged("set 2 58 1 T 322"));
    // The host receives only the right-hand text x along with the += code, and the result is its
    // answer x, not Tx.
    EXPECT_EQ(Text("document.title += 'x'"), "x");  // the host combines
    EXPECT_TRUE(Logged("set 2 58 1 x 302"));
}

TEST_F(HostModel, Location) {
    // location.assign reaches the host as a set on the location handle 50 under kLocation, with
    // the argument as the text.
    EXPECT_EQ(Text("location.assign('x')"), "x");
    EXPECT_TRUE(Logged("set 50 153 0 x 322"));
    EXPECT_EQ(Text("'' + location"), "http://h/");  // the text of a location is its href
    // A write to window.location is logged on the window handle 1 with the word value before the
    // text. The assign line above has no such word, and Logged needs the exact line.
    EXPECT_EQ(Text("window.location = 'y'"), "y");
    EXPECT_TRUE(Logged("set 1 153 0 value y 322"));
}

TEST_F(HostModel, EventHandlers) {
    // The handler is logged with its source cut to "function f() {...}", and the value the host
    // kept must differ from the global f.
    EXPECT_EQ(host.Run("function f() { return 1 } document.links[0].onclick = f").code, JS_DONE);
    EXPECT_TRUE(Logged("set 21 132 28 value function f() {...} 322"));
    ASSERT_NE(host.lastSetValue, nullptr);
    JS_Value* f = JS_GetObjectByName(host.Window(), "f");
    EXPECT_NE(host.lastSetValue, f);  // a new handler, not f itself

    EXPECT_EQ(host.Run("function g() { return 2 } window.onload = g").code, JS_DONE);
    EXPECT_TRUE(Logged("set 1 104 0 function g() {...} 322"));

    // A number is refused as a handler, so the run ends in JS_RUN_ERROR. The set still reaches the
    // host, with (null) as its text.
    EXPECT_EQ(host.Run("document.images[0].onload = 5").code, JS_RUN_ERROR);
    EXPECT_TRUE(Logged("set 20 104 27 (null) 322"));
}

// The host takes the text of such a function (or a handler made of it); the function itself stays with
// nobody and is freed (the sanitizer build finds it otherwise).
TEST_F(HostModel, FunctionsDeclaredUnderTheWindowsPropertiesGoToTheHost) {
    // Top-level functions named status and onload are each sent to the host as a set on the window
    // (ids 101 and 104), while the script still ends with 1.
    EXPECT_EQ(Text("function status(x) { return x } function onload() { return 2 } 1"), "1");
    EXPECT_TRUE(Logged("set 1 101 0 function status() {...} 322"));
    EXPECT_TRUE(Logged("set 1 104 0 function onload() {...} 322"));
}

TEST_F(HostModel, WindowClosedAsksTheHost) {
    // closedAnswer is what the host answers to the closed query, and each query is logged as
    // "method 1 0 500". An answer of 0 gives JS_DONE_TRUE and 1 gives JS_DONE_FALSE.
    host.closedAnswer = 0;
    EXPECT_EQ(host.Run("window.closed").code, JS_DONE_TRUE);
    EXPECT_TRUE(Logged("method 1 0 500"));
    host.closedAnswer = 1;
    EXPECT_EQ(host.Run("window.closed").code, JS_DONE_FALSE);
}

TEST_F(HostModel, WindowFixedValues) {
    EXPECT_EQ(Text("window.self == window && window.window == self"), "true");
    EXPECT_FALSE(Text("window.sun").has_value());
    EXPECT_EQ(Text("typeof window.java"), "null");
}

TEST_F(HostModel, Navigator) {
    // Enumeration yields the navigator's own names in this fixed order, with a comma after each.
    EXPECT_EQ(Text("s = ''; for (k in navigator) s = s + k + ','; s"),
              "userAgent,appCodeName,appVersion,appName,plugins,mimeTypes,javaEnabled,taintEnabled,");
    EXPECT_EQ(Text("navigator.userAgent"), "test agent");
    EXPECT_EQ(Text("navigator.plugins['x'] == navigator.plugins[1]"), "true");  // the last match
    EXPECT_EQ(Text("navigator.plugins.length"), "2");
    EXPECT_EQ(host.Run("navigator.javaEnabled()").code, JS_DONE_FALSE);
    EXPECT_EQ(host.Run("navigator.taintEnabled()").code, JS_DONE_FALSE);
    EXPECT_FALSE(Text("navigator.plugins.refresh()").has_value());
    EXPECT_EQ(Text("navigator.mimeTypes['text/x'] == navigator.mimeTypes[0]"), "true");
    // enabledPlugin is reached through the high half of kMimeHandle, the handle whose name SetUp
    // set to viewer.
    EXPECT_EQ(Text("navigator.mimeTypes[0].enabledPlugin.name"), "viewer");
    EXPECT_TRUE(Logged("get 7 33 30"));
    EXPECT_TRUE(Logged("get 5 24 32"));
}

TEST_F(HostModel, MethodsReachTheHostWithTheirReceiver) {
    struct Case {
        const char* script;
        const char* call;  // handle, second handle, native id
    };
    const Case cases[] = {
        {"blur()", "method 1 1 1001"},
        {"clearTimeout(3)", "method 1 1 1002"},
        {"close()", "method 1 1 1003"},
        {"window.focus()", "method 1 1 1005"},
        {"scroll(0, 10)", "method 1 1 1008"},
        {"document.clear()", "method 2 1 1017"},
        {"document.open()", "method 2 1 1019"},
        {"document.close()", "method 2 1 1018"},
        {"document.f1.reset()", "method 10 0 1084"},
        {"document.f1.submit()", "method 10 0 1085"},
        {"document.f1.t1.blur()", "method 11 0 1089"},
        {"document.f1.t1.focus()", "method 11 0 1090"},
        {"document.f1.t1.select()", "method 11 0 1091"},
        {"location.reload()", "method 50 0 1102"},
        {"location.replace('z')", "method 50 0 1103"},
        {"history.back()", "method 51 0 1107"},
        {"history.forward()", "method 51 0 1108"},
        {"history.go(-1)", "method 51 1 1109"},
    };
    // The log is cleared before each script, so a match can only come from that script. Text also
    // fails the test if the call does not finish with a done code.
    for (const Case& c : cases) {
        host.log.clear();
        Text(c.script);
        EXPECT_TRUE(Logged(c.call)) << c.script;
    }
}

TEST_F(HostModel, AWindowMethodGivesTheHostsAnswer) {
    // open gives an object from the host, and that object is not the window itself.
    EXPECT_EQ(Text("w = open('page'); typeof w"), "object");
    EXPECT_EQ(Text("w = open('page'); w == window"), "false");
}

TEST_F(HostModel, FramesThatAreTheWindowEndTheLookup) {
    // With frames pointing back at the window, name lookup meets the window again. The lookup must
    // stop there: the undeclared name ends with JS_DONE and no text, and the frames fetch shows in
    // the log.
    host.SetObject(kWindow, kFrames, host.Window());
    const RunResult result = host.Run("undeclaredName");
    EXPECT_EQ(result.code, JS_DONE);
    EXPECT_FALSE(result.text.has_value());
    EXPECT_TRUE(Logged("object 1 107 0"));
}

TEST_F(HostModel, AGroupHoldingItselfEndsTheLookup) {
    JS_Value* form = JS_GetObjectByName(host.Document(), "f1");
    // Handle 70 is added under f1 as g and then added as element 0 of itself, so reads through g's
    // elements lead back to g.
    JS_Value* group = host.Add(form, kElements, 33, 70, "g");
    JS_DeleteObject(JS_AddObjectIdx(group, kElements, 33, 0, 70, group));
    // Reads through the group that holds itself end with no text rather than running on. Writes
    // still give their assigned value, and assigning elements[0] replaces the group's entry for
    // itself.
    EXPECT_FALSE(Text("document.f1.g.name").has_value());
    EXPECT_FALSE(Text("document.f1.g.value").has_value());
    EXPECT_EQ(Text("document.f1.g.value = 1"), "1");
    EXPECT_EQ(Text("document.f1.g.elements[0] = 0"), "0");  // breaks the cycle again
}

}  // namespace
}  // namespace qvn::test
