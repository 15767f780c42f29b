#include "src/QVFactory.h"

#include "TLClass/TLClassMain/Device.h"
#include "TLClass/TLClassMain/TLManager.h"
#include "common/Immortal.h"
#include "common/Text.h"
#include "src/LifecycleLock.h"
#include "src/QVDevice.h"

#include <algorithm>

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

class CQVFactory::CUninitCall : CUnCopyable
{
public:
    explicit CUninitCall(CQVFactory& factory) : m_factory(factory)
    {
        const std::lock_guard lock(factory.m_uninitLock);
        ++factory.m_uninitCalls;
    }
    ~CUninitCall()
    {
        const std::lock_guard lock(m_factory.m_uninitLock);
        if (--m_factory.m_uninitCalls == 0)
            m_factory.m_uninitEnded.notify_all();
    }

private:
    CQVFactory& m_factory;
};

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
        __WaitForUninit(QV_HERE);
        if (!m_initialized)
            __DoInit();
    });
}

void CQVFactory::Uninit()
{
    Guarded([&] {
        if (!m_initialized)
            return;
        const CUninitCall uninit(*this);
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

void CQVFactory::__WaitForUninit(const SourcePlace& place)
{
    std::unique_lock lock(m_uninitLock);
    if (m_uninitCalls == 0)
        return;
    // The Uninit closes every device, and waits for what the handler's caller may hold: the handler's own thread, the
    // stream that it stops, the node map that it writes.
    if (CHandlerCall::IsRunning())
        throw CInvalidCallError(kInitInHandlerDuringUninit, place);
    m_uninitEnded.wait(lock, [&] { return m_uninitCalls == 0; });
}

void CQVFactory::__DoInit()
{
    const CHandlerPause pause;
    const os::CScopedLock lock(m_apiLock);
    // Another thread's Init may have got here first.
    if (m_initialized)
        return;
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

namespace
{

bool IsSameCamera(const CQVDeviceInfo& a, const CQVDeviceInfo& b)
{
    // A MAC address that the producer did not deliver reads as zero, and tells nothing.
    const auto same = [](const Orvesta::qvstring& x, const Orvesta::qvstring& y) {
        return !x.empty() && x != "00-00-00-00-00-00" && x == y;
    };
    return same(a.GetMAC(), b.GetMAC()) ||
           (a.GetDeviceClass() == b.GetDeviceClass() && same(a.GetDeviceID(), b.GetDeviceID()));
}

/// Passes over the device that is being added, and over those on the camera's own internal device: opening that again
/// is refused by the open itself.
void RefuseOpenedCamera(const std::vector<QVSmartPtr<IQVDevice>>& opened, const CQVDeviceInfo& camera,
                        const IQVDevice* adding, const IDevice* internal, const SourcePlace& place)
{
    const bool found = std::any_of(opened.begin(), opened.end(), [&](const QVSmartPtr<IQVDevice>& device) {
        const auto& each = static_cast<const CQVDevice&>(*device);
        return device.getPtr() != adding && &each.GetInternalDevice() != internal &&
               IsSameCamera(each.GetKnownDeviceInfo(), camera);
    });
    if (found)
        throw CInvalidAccessError(kDeviceAlreadyOpen, place);
}

} // namespace

void CQVFactory::__AddOpenedDevice(const QVSmartPtr<IQVDevice>& device, const SourcePlace& place)
{
    const std::lock_guard lock(m_openedLock);
    const auto& added = static_cast<const CQVDevice&>(*device);
    RefuseOpenedCamera(m_openedDevices, added.GetKnownDeviceInfo(), &added, nullptr, place);
    m_openedDevices.push_back(device);
}

void CQVFactory::__CheckCameraNotOpened(const Record& record, const SourcePlace& place)
{
    const std::lock_guard lock(m_openedLock);
    RefuseOpenedCamera(m_openedDevices, CQVDeviceInfo(record), nullptr, record->GetCDevicePointer().get(), place);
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
