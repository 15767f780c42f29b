// The input is a description and, after a zero byte, the text of a feature bag.
#include "tests/genapi/Exercise.h"
#include "tests/genapi/MemoryPort.h"

namespace
{
using namespace GenApi;

// Has no base class, so handlers for std::exception or for GenICam's exceptions do not catch it,
// and the entry point names it.
struct Refusal
{
};

/// Like a device, it turns down transfers that are too long.
class CModestPort final : public CMemoryPort
{
public:
    using CMemoryPort::CMemoryPort;

    void Read(void* buffer, int64_t address, int64_t length) override
    {
        CMemoryPort::Read(buffer, address, Admitted(length));
    }

    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        CMemoryPort::Write(buffer, address, Admitted(length));
    }

private:
    // The limit is on the sum over all reads and writes of one run: four transfers of kMaxLength
    // pass, one byte more throws. The callers evaluate this first, so a refused transfer does not
    // touch the memory.
    int64_t Admitted(int64_t length)
    {
        m_transferred += length;
        if (m_transferred > 4 * Exercise::kMaxLength)
            throw Refusal();
        return length;
    }

    int64_t m_transferred = 0;
};

void Run(const std::string& xml, const std::string& bag)
{
    CModestPort port(xml.size() % 2 == 0 ? CMemoryPort::Zeros : CMemoryPort::Hash);
    CNodeMapRef map;
    map._LoadXMLFromString(xml);
    map._Connect(&port, "Device");

    const NodeList_t nodes = Exercise::NodesOf(map);
    for (INode* node : nodes)
        node->RegisterCallback([](INode* changed) { Exercise::Try([&] { changed->GetAccessMode(); }); });

    const uint8_t message[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CEventAdapterGeneric events(map._Ptr);
    events.DeliverMessage(message, sizeof message, 0x9001);

    for (INode* node : nodes)
        Exercise::Read(node);
    // Stored before the writes and loaded after them, so that the bag meets nodes whose values may
    // have changed.
    std::string stored;
    Exercise::Try([&] { stored = Exercise::StoreBag(map); });
    for (INode* node : nodes)
        Exercise::Write(node);
    Exercise::Try([&] { Exercise::LoadBag(map, stored); }, [&] { Exercise::LoadBag(map, bag); });
    events.DetachNodeMap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(data, data + size);
    const size_t end = input.find('\0');
    try
    {
        // Without a zero byte the whole input is the description. That case needs its own empty
        // bag, because npos + 1 wraps to 0 and substr would return the whole input again.
        Exercise::Try([&] { Run(input.substr(0, end), end == std::string::npos ? "" : input.substr(end + 1)); });
    }
    catch (const Refusal&)
    {
    }
    return 0;
}
