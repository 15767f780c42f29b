#include "src/QVFactory.h"

#include "TLClass/TLClassMain/TLManager.h"
#include "common/Immortal.h"
#include "common/Text.h"
#include "src/LifecycleLock.h"
#include "src/QVDevice.h"

namespace
{
constexpr uint32_t kResourceProducers = 101;
constexpr uint32_t kResourceLogSwitch = 102;
constexpr uint32_t kResourceMessageForm = 103;

class CCountedCall : CUnCopyable
{
public:
    explicit CCountedCall(std::atomic<uint32_t>& calls) : m_calls(calls) { ++m_calls; }
    ~CCountedCall() { --m_calls; }

private:
    std::atomic<uint32_t>& m_calls;
};

} // namespace

IQVFactory& IQVFactory::GetInstance()
{
    return *CQVFactory::GetInstance();
}

CQVFactory* CQVFactory::GetInstance()
{
    return &Immortal<CQVFactory>();
}

void CQVFactory::Init()
{
    Guarded([&] {
        if (!m_initialized)
            __DoInit();
    });
}

void CQVFactory::Uninit()
{
    Guarded([&] {
        if (!m_initialized)
            return;
        __CloseAllDevice();

        const CCountedCall ending(m_endingCalls);
        while (!__TryUninit())
            __CloseAllDevice();
    });
}

QVSmartPtr<IQVDevice> CQVFactory::FindOpenedDevice(const IQVDevice* device)
{
    const std::lock_guard lock(m_openedLock);
    for (const QVSmartPtr<IQVDevice>& opened : m_openedDevices)
    {
        if (opened.getPtr() == device)
            return opened;
    }
    return {};
}

void CQVFactory::CloseOpenedDevice(CQVDevice* device)
{
    device->__CloseAllStream();
    device->GetInternalDevice().DoCloseDevice();
    __RemoveOpenedDevice(device);
}

void CQVFactory::__DoInit()
{
    const CHandlerPause pause;
    const os::CScopedLock lock(m_apiLock);
    const auto isOn = [](uint32_t resourceID) { return __CComBSTRConvertTostring(resourceID) == "1"; };

    ExceptionMessageMode = isOn(kResourceMessageForm) ? kMessageModePlace : kMessageModeText;
    CLogWriter& log = *CLogWriter::GetInstance();
    log.SetTimeStampEnabled(true);
    log.SetOutputMode(isOn(kResourceLogSwitch) ? CLogWriter::kModeDebugger : CLogWriter::kModeOff);

    CTLManager::GetInstance()->DoInit(SplitString(__CComBSTRConvertTostring(kResourceProducers), ";"));
    m_initialized = true;
}

std::string CQVFactory::__CComBSTRConvertTostring(uint32_t resourceID)
{
    auto text = os::LoadStringResource(resourceID);
    if (!text)
        throw CUnexpectedError("WideCharToMultiByte is failed", QV_HERE);
    return std::move(*text);
}

void CQVFactory::__CheckNotEnding(const SourcePlace& place) const
{
    if (m_endingCalls != 0)
        throw CNotInitApiError(kNotInitialized, place);
    CheckInit(place);
}

bool CQVFactory::__TryUninit()
{
    const CHandlerPause pause;
    const os::CScopedLock apiLock(m_apiLock);
    const os::CScopedLock gigeLock(m_gigeLock);
    const std::lock_guard knownListLock(m_knownListLock);
    // Another thread may have opened a device while the others were being closed.
    if (!__GetOpenedDevices().empty())
        return false;

    m_knownDevices.clear();
    CTLManager::GetInstance()->DoUninit();
    m_initialized = false;
    return true;
}

void CQVFactory::__CloseAllDevice()
{
    for (QVSmartPtr<IQVDevice>& device : __GetOpenedDevices())
    {
        try
        {
            device->Close();
        }
        catch (const CQuovarException& error)
        {
            // The caller is one of the device's handlers, which the close would have to wait for.
            if (error.GetErrorCode() == QV_STATUS_INVALID_CALL)
                throw;
            LogFromFunction("__CloseAllDevice Exception", QV_HERE);
            __RemoveOpenedDevice(device.getPtr());
        }
    }
}

void CQVFactory::__AddOpenedDevice(const QVSmartPtr<IQVDevice>& device)
{
    const std::lock_guard lock(m_openedLock);
    m_openedDevices.push_back(device);
}

void CQVFactory::__RemoveOpenedDevice(const IQVDevice* device)
{
    const std::lock_guard lock(m_openedLock);
    std::erase_if(m_openedDevices, [device](const auto& opened) { return opened.getPtr() == device; });
}

std::vector<QVSmartPtr<IQVDevice>> CQVFactory::__GetOpenedDevices()
{
    const std::lock_guard lock(m_openedLock);
    return m_openedDevices;
}

const CQVFactory::Record* CQVFactory::__FindRecord(const std::vector<Record>& records, RecordText text,
                                                   const Orvesta::qvstring& wanted)
{
    for (const Record& record : records)
    {
        if (((*record).*text)() == wanted.c_str())
            return &record;
    }
    return nullptr;
}

boost::shared_ptr<IDevice> CQVFactory::__GetInternalDevice(const Record& record, const SourcePlace& place)
{
    boost::shared_ptr<IDevice> device = record->GetCDevicePointer();
    if (!device)
        throw CUnexpectedError("NULL pointer dereferenced", place);
    return device;
}
