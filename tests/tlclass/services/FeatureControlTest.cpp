/*
 * Exercises access to features by name, and callbacks on their changes, against a node map made
 * from a small description. Features builds the XML, the test map holds it, and the control under
 * test works on a borrowed pointer to that map. Writes to "Width" drive the callbacks, which run
 * during the write itself. Expected failures are told apart by exception class, since callers see
 * the library's own errors and not those of GenApi.
 */
#include "TLClass/TLClassFeature/FeatureControl.h"
#include "tests/tlclass/services/Fixtures.h"

#include <thread>

using namespace testing;

namespace
{

using Handle = IFeatureControl::IFeatureCallbackHandle*;

// Wraps any function as a callback. A clone copies the function with its captures, so a captured
// shared pointer counts the living clones.
class CCallback : public IFeatureCallback
{
public:
    explicit CCallback(std::function<void()> action) : m_action(std::move(action)) {}

    void DoOnFeatureCallback(GenApi::INode*) override { m_action(); }
    std::unique_ptr<IFeatureCallback> Clone() const override { return std::make_unique<CCallback>(*this); }

private:
    std::function<void()> m_action;
};

// The nodes are chosen for their limits: "Width" takes even values from 4 to 64, and "Fixed" is
// read-only. "Fire" writes 5 to the register at 32, while "Misfire" writes 1000 to "Width", which
// is out of range. The entries of "Mode" are deliberately not in the order of their values.
std::string Features()
{
    const std::string absent = Tag("pIsImplemented", "Zero");
    const std::string unavailable = Tag("pIsAvailable", "Zero");
    return Held("Zero", 0) + Held("Absent", 0, absent) + Held("Unavailable", 0, unavailable) +
           Held("Fixed", 0, Tag("ImposedAccessMode", "RO")) +
           Held("Width", 8, Tag("DisplayName", "Image width") + Tag("Min", 4) + Tag("Max", 64) + Tag("Inc", 2)) +
           Node("Float", "Gain", Tag("Value", 1) + Tag("Min", -3) + Tag("Max", 24) + Tag("Unit", "dB")) +
           Node("Float", "Stepped", Tag("Value", 1) + Tag("Min", 0) + Tag("Max", 2) + Tag("Inc", "0.5")) +
           Node("Enumeration", "Mode",
                Entry("C", 7) + Entry("Absent", 1, absent) + Entry("A", 2) + Entry("Unavailable", 3, unavailable) +
                    Tag("Value", 2)) +
           Node("Boolean", "Flag", Tag("Value", "false")) + Node("StringReg", "Name", At(0, 8)) +
           Node("Register", "Table", At(16)) + Node("IntReg", "Trigger", At(32)) +
           Node("Command", "Fire", Tag("pValue", "Trigger") + Tag("CommandValue", 5)) +
           Node("Command", "Misfire", Tag("pValue", "Width") + Tag("CommandValue", 1000));
}

class FeatureAccess : public Test
{
protected:
    Handle OnWidth(std::function<void()> action)
    {
        // The callback dies when this method returns, so the registration has to live on its
        // clone.
        const CCallback callback(std::move(action));
        return control->RegisterFeatureCallback("Width", &callback);
    }

    /// The letters that the callbacks note during one write.
    std::string Fired()
    {
        // This is also the value that "Width" starts with: a write notifies even if it changes
        // nothing.
        control->DoSetInt("Width", 8);
        return std::exchange(noted, {});
    }

    // Declared before the control, which only borrows it, so that the map is destroyed last.
    CTestMap map{Features()};
    std::unique_ptr<IFeatureControl> control = std::make_unique<CFeatureControl>(Borrowed(map));
    std::string noted;
};

} // namespace

TEST_F(FeatureAccess, EveryTypeIsWrittenAndReadByName)
{
    control->DoSetInt("Width", 64);
    control->DoSetFloat("Gain", -2.5);
    control->DoSetEnum("Mode", 7);
    control->DoSetBool("Flag", true);
    control->DoSetString("Name", "Left");
    control->DoSendCommand("Fire");

    EXPECT_EQ(control->DoGetInt("Width"), 64);
    EXPECT_EQ(control->DoGetFloat("Gain"), -2.5);
    EXPECT_EQ(control->DoGetEnum("Mode"), 7);
    EXPECT_TRUE(control->DoGetBool("Flag"));
    EXPECT_EQ(control->DoGetString("Name"), "Left");
    // The command's effect is checked in the port's memory, at the address of "Trigger".
    EXPECT_EQ(map.port.Peek(32), 5U);

    EXPECT_EQ(control->GetDisplayName("Width"), "Image width");
    EXPECT_EQ(control->DoGetMaxStringLength("Name"), 8);
    EXPECT_THAT(control->DoGetIntRange("Width"), FieldsAre(4, 64, 2));
    // A float without an increment reports 0 and false, so the flag tells it from a real step.
    EXPECT_THAT(control->DoGetFloatRange("Gain"), FieldsAre(-3, 24, 0, "dB", false));
    EXPECT_THAT(control->DoGetFloatRange("Stepped"), FieldsAre(0, 2, 0.5, "", true));
}

TEST_F(FeatureAccess, MissingAbsentAndUnavailableFeaturesDiffer)
{
    // The four answers are, in order: exists, implemented, readable, writable.
    const auto tests = [&](const char* name) {
        return std::vector{control->HasFeature(name), control->IsImplemented(name), control->IsReadable(name),
                           control->IsWritable(name)};
    };
    EXPECT_THAT(tests("Absent"), ElementsAre(true, false, false, false));
    EXPECT_THAT(tests("Unavailable"), ElementsAre(true, true, false, false));
    EXPECT_THAT(tests("Fixed"), ElementsAre(true, true, true, false));
    EXPECT_THAT(tests("Width"), Each(true));
    // A name that doesn't exist is a plain no to these two questions, but asking for its access
    // mode or value throws.
    EXPECT_FALSE(control->HasFeature("Missing"));
    EXPECT_FALSE(control->IsImplemented("Missing"));

    EXPECT_THAT([&] { control->IsReadable("Missing"); },
                FailsWith<CNotImplementedError>("{The feature \"Missing\" is not implemented}"));
    EXPECT_THAT([&] { control->DoGetFloat("Absent"); },
                FailsWith<CNotImplementedError>("{The feature \"Absent\" is not implemented}"));
    EXPECT_THROW(control->DoGetInt("Unavailable"), CInvalidAccessError);
    // "Gain" is a float node, so it exists and is readable but can't be used as an integer.
    EXPECT_THAT([&] { control->DoGetInt("Gain"); }, FailsWith<CUnexpectedError>("{Dynamic_cast failed}"));
}

TEST_F(FeatureAccess, RefusalsBecomeInternalErrorsAndThePortsOwnPass)
{
    EXPECT_THROW(control->DoSetInt("Fixed", 1), CInvalidAccessError);
    // 66 is an even number, so only the maximum of 64 stands against it.
    EXPECT_THROW(control->DoSetInt("Width", 66), COutOfRangeError);
    EXPECT_THROW(control->DoSetFloat("Gain", 25), COutOfRangeError);
    // The text has 12 characters and the register 8 bytes.
    EXPECT_THROW(control->DoSetString("Name", "Far too long"), COutOfRangeError);
    EXPECT_THROW(control->DoSetEnum("Mode", 99), CInvalidParameterError);
    // The value that the command writes is out of range, yet the caller gets the general error,
    // because it passed no value itself.
    EXPECT_THROW(control->DoSendCommand("Misfire"), CUnexpectedError);

    // An exception that is already one of the library's own comes through GenApi with its class
    // intact.
    map.port.beforeRead = [](int64_t) { throw CDeviceOfflineError("gone", kCaller); };
    EXPECT_THROW(control->DoGetInt("Trigger"), CDeviceOfflineError);
}

TEST_F(FeatureAccess, OnlyAvailableEntriesAreListedButAllAreFoundByName)
{
    // The list is appended to, not replaced, and follows the order of the description: 7 comes
    // before 2.
    std::vector<ENUM_ENTRY_DESCRIPTION> entries{{0, "Before"}};
    control->DoGetEnumDescription("Mode", entries);
    EXPECT_THAT(entries, ElementsAre(FieldsAre(0, "Before"), FieldsAre(7, "C"), FieldsAre(2, "A")));
    EXPECT_EQ(control->DoGetEnumEntryNums("Mode"), 2U);

    // The lookup by name also finds entries that can't be selected at the moment.
    EXPECT_EQ(control->DoGetEnumEntryValue("Mode", "Absent"), 1);
    EXPECT_EQ(control->DoGetEnumEntryValue("Mode", "Unavailable"), 3);
    EXPECT_THAT(
        [&] { control->DoGetEnumEntryValue("Mode", "B"); },
        FailsWith<CInvalidParameterError>(R"({The enumeration feature "Mode" does not contain the entry "B"})"));
}

TEST_F(FeatureAccess, ARegisterIsTransferredWhole)
{
    const uint8_t written[] = {1, 2, 3, 4};
    // The register has 4 bytes. The fifth element keeps its 9, which shows that a larger buffer is
    // filled only as far as the register goes.
    uint8_t read[] = {9, 9, 9, 9, 9};
    control->DoSetBuffer("Table", 4, written);
    control->DoGetBuffer("Table", 5, read);
    EXPECT_THAT(read, ElementsAre(1, 2, 3, 4, 9));

    // A write needs the exact size. A read only needs enough room, so 3 is refused, as is a
    // negative size.
    EXPECT_THROW(control->DoSetBuffer("Table", 3, written), COutOfRangeError);
    for (const int64_t size : {3, -1})
    {
        EXPECT_THAT([&] { control->DoGetBuffer("Table", size, read); },
                    FailsWith<CNeedMoreBufferError>("{Need more buffer}"));
    }
    const auto noBuffer = FailsWith<CInvalidParameterError>("{pBuffer can't be NULL}");
    // The missing feature would give another error, so this also fixes the order: the buffer is
    // checked before the name is looked up.
    EXPECT_THAT([&] { control->DoGetBuffer("Missing", 4, nullptr); }, noBuffer);
    EXPECT_THAT([&] { control->DoSetBuffer("Missing", 4, nullptr); }, noBuffer);
}

TEST_F(FeatureAccess, EachRegistrationHasItsOwnCloneUntilItIsTakenDown)
{
    const auto calls = std::make_shared<int>(0);
    const CCallback callback([calls] { ++*calls; });
    // The local pointer and the lambda inside the callback hold two references; every further one
    // belongs to a clone.
    const auto clones = [&] { return calls.use_count() - 2; };

    EXPECT_THROW(control->RegisterFeatureCallback("Missing", &callback), CNotImplementedError);
    const Handle first = control->RegisterFeatureCallback("Width", &callback);
    control->RegisterFeatureCallback("Width", &callback);
    // Neither a null handle nor a handle given to another control may remove anything, so the next
    // write still reaches both registrations.
    control->UnregisterFeatureCallback(nullptr);
    CFeatureControl(Borrowed(map)).UnregisterFeatureCallback(first);
    map.Set("Width", "10");
    EXPECT_EQ(*calls, 2);
    EXPECT_EQ(clones(), 2);

    control->UnregisterFeatureCallback(first);
    map.Set("Width", "12");
    EXPECT_EQ(*calls, 3);

    // Destroying the control takes down what is still registered, here the second callback, and
    // frees its clone.
    control.reset();
    map.Set("Width", "14");
    EXPECT_EQ(*calls, 3);
    EXPECT_EQ(clones(), 0);
}

TEST_F(FeatureAccess, ACallbackMayChangeTheRegistrationsWhileItRuns)
{
    Handle a = nullptr;
    Handle b = nullptr;
    // In the first write "a" removes itself and "b" and adds "d", which has to wait for the next
    // write: "ac". The second gives "cd", and "d" then removes everything, so the third gives
    // nothing.
    a = OnWidth([&] {
        control->UnregisterFeatureCallback(a);
        control->UnregisterFeatureCallback(b);
        OnWidth([&] {
            control->UnregisterAllFeatureCallback();
            noted += 'd';
        });
        // This uses the captures after the callback has unregistered itself, so its clone must
        // stay alive until the call returns.
        noted += 'a';
    });
    b = OnWidth([&] { noted += 'b'; });
    OnWidth([&] { noted += 'c'; });

    EXPECT_EQ(Fired(), "ac");
    EXPECT_EQ(Fired(), "cd");
    EXPECT_EQ(Fired(), "");
}

TEST_F(FeatureAccess, NoCallbackRunsAfterAnotherThreadHasUnregisteredIt)
{
    // Three threads share one control, and a write in any of them notifies the callbacks of all.
    // The counter is a plain int, so the callbacks must also run one at a time.
    const auto work = [&] {
        for (int round = 0; round < 500; ++round)
        {
            // On the heap, where a late call is a use after free.
            const auto calls = std::make_unique<int>(0);
            const Handle handle = OnWidth([count = calls.get()] { ++*count; });
            control->DoSetInt("Width", 10);
            control->UnregisterFeatureCallback(handle);
            // At least 1 from this thread's own write, and more if others wrote meanwhile. Once
            // unregistering has returned, the number must stand still.
            const int last = *calls;
            EXPECT_GE(last, 1);
            control->DoSetInt("Width", 12);
            EXPECT_EQ(*calls, last);
        }
    };
    std::thread second(work);
    std::thread third(work);
    work();
    second.join();
    third.join();
}
