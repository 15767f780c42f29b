// The entry points that the GenTL standard defines, and the one for tests.
#include "simulator/Device.h"
#include "simulator/EntryPoint.h"
#include "simulator/Identity.h"
#include "simulator/Interface.h"
#include "simulator/Stream.h"
#include "simulator/System.h"

using namespace sim;

namespace
{

/// Gives the body the module of the call's handle, under no lock but its slot's.
template <class T, class Body>
GC_ERROR WithSlot(const Entry& entry, Body body)
{
    return Enter(entry, [&] {
        const Lock lock(Producer().SlotOf(entry.arguments.handle).mutex);
        return body(Producer().Get<T>(entry.arguments.handle));
    });
}

/// Gives the body the module that owns the call's event, and the lock on its slot.
template <class Body>
GC_ERROR WithEvent(const Entry& entry, Body body)
{
    return Enter(entry, [&] {
        void* const event = entry.arguments.handle;
        Slot& slot = Producer().SlotOf(event);
        Lock lock(slot.mutex);
        Require(event && slot.module && slot.module->EventHandle() == event, GC_ERR_INVALID_HANDLE,
                "The event is not registered");
        return body(*slot.module, lock);
    });
}

template <class Body>
GC_ERROR WithProducer(Function function, Body body)
{
    return Enter({function}, [&] {
        const Lock lock = Producer().LockAll();
        body(Producer());
    });
}

template <class T>
GC_ERROR CloseModule(Function function, void* handle)
{
    return WithModule<T>({function, {handle}}, [](T& module) { Producer().Close(module); });
}

GC_ERROR NotImplemented(Function function, void* handle)
{
    return Enter({function, {handle}}, [] { return Fail(GC_ERR_NOT_IMPLEMENTED, "The function is not implemented"); });
}

} // namespace

SIM_EXPORT IControl* QvSimulatorControl()
{
    return &Producer();
}

// ---- The library ----

SIM_EXPORT GC_ERROR GCGetInfo(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return Enter({Function::GCGetInfo, {.code = command}}, [&] { return SystemInfo(command, {type, buffer, size}); });
}

SIM_EXPORT GC_ERROR GCGetLastError(GC_ERROR* code, char* text, size_t* size)
{
    return Enter({Function::GCGetLastError}, [&] {
        Deref(code) = LastError().status;
        return CReply(text, size).Text(LastError().text);
    });
}

SIM_EXPORT GC_ERROR GCInitLib()
{
    return WithProducer(Function::GCInitLib, [](CProducer& producer) { producer.Initialize(); });
}

SIM_EXPORT GC_ERROR GCCloseLib()
{
    return WithProducer(Function::GCCloseLib, [](CProducer& producer) { producer.Shutdown(); });
}

// ---- Ports ----

SIM_EXPORT GC_ERROR GCReadPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size)
{
    return WithModule<CModule>({Function::GCReadPort, {.handle = port, .address = address, .size = size ? *size : 0}},
                               [&](CModule& module) { module.ReadPort(address, buffer, Deref(size)); });
}

SIM_EXPORT GC_ERROR GCWritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size)
{
    return WithModule<CModule>({Function::GCWritePort, {.handle = port, .address = address, .size = size ? *size : 0}},
                               [&](CModule& module) { module.WritePort(address, buffer, Deref(size)); });
}

SIM_EXPORT GC_ERROR GCGetPortInfo(PORT_HANDLE port, PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                                  size_t* size)
{
    return WithModule<CModule>({Function::GCGetPortInfo, {.handle = port, .code = command}}, [&](CModule& module) {
        return module.PortInfo(command, {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR GCGetNumPortURLs(PORT_HANDLE port, uint32_t* count)
{
    return WithModule<CModule>({Function::GCGetNumPortURLs, {port}},
                               [&](CModule& module) { Deref(count) = static_cast<uint32_t>(module.Urls().size()); });
}

SIM_EXPORT GC_ERROR GCGetPortURLInfo(PORT_HANDLE port, uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type,
                                     void* buffer, size_t* size)
{
    return WithModule<CModule>({Function::GCGetPortURLInfo, {.handle = port, .code = command}}, [&](CModule& module) {
        const std::vector<std::string> urls = module.Urls();
        Require(index < urls.size(), GC_ERR_INVALID_INDEX, "No URL has this index");
        return command == URL_INFO_URL ? CReply(type, buffer, size).Text(urls[index]) : CReply::Unknown();
    });
}

SIM_EXPORT GC_ERROR GCGetPortURL(PORT_HANDLE port, char*, size_t*)
{
    return NotImplemented(Function::GCGetPortURL, port);
}

SIM_EXPORT GC_ERROR GCReadPortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY*, size_t*)
{
    return NotImplemented(Function::GCReadPortStacked, port);
}

SIM_EXPORT GC_ERROR GCWritePortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY*, size_t*)
{
    return NotImplemented(Function::GCWritePortStacked, port);
}

// ---- Events ----

SIM_EXPORT GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE type, EVENT_HANDLE* event)
{
    return WithSlot<CModule>({Function::GCRegisterEvent, {.handle = source, .code = type}}, [&](CModule& module) {
        EVENT_HANDLE& result = Deref(event);
        result = module.RegisterEvent(type);
    });
}

SIM_EXPORT GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE type)
{
    return WithSlot<CModule>({Function::GCUnregisterEvent, {.handle = source, .code = type}},
                             [&](CModule& module) { module.UnregisterEvent(type); });
}

SIM_EXPORT GC_ERROR EventGetData(EVENT_HANDLE event, void* buffer, size_t* size, uint64_t timeoutMs)
{
    return WithEvent({Function::EventGetData, {.handle = event, .timeoutMs = timeoutMs}},
                     [&](CModule& module, Lock& lock) {
                         return CModule::WaitForEvent(module, lock, {nullptr, buffer, size}, timeoutMs);
                     });
}

SIM_EXPORT GC_ERROR EventGetDataInfo(EVENT_HANDLE event, const void* data, size_t dataSize, EVENT_DATA_INFO_CMD command,
                                     INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return WithEvent({Function::EventGetDataInfo, {.handle = event, .code = command}}, [&](CModule& module, Lock&) {
        return module.EventDataInfo({&Deref(static_cast<const uint8_t*>(data)), dataSize}, command,
                                    {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR EventGetInfo(EVENT_HANDLE event, EVENT_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                                 size_t* size)
{
    return WithEvent({Function::EventGetInfo, {.handle = event, .code = command}}, [&](CModule& module, Lock&) {
        return module.EventInfo(command, {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR EventFlush(EVENT_HANDLE event)
{
    return WithEvent({Function::EventFlush, {event}}, [](CModule& module, Lock&) { module.FlushEvent(); });
}

SIM_EXPORT GC_ERROR EventKill(EVENT_HANDLE event)
{
    return WithEvent({Function::EventKill, {event}}, [](CModule& module, Lock&) { module.KillEvent(); });
}

// ---- The system module ----

SIM_EXPORT GC_ERROR TLOpen(TL_HANDLE* tl)
{
    return WithProducer(Function::TLOpen, [&](CProducer& producer) {
        TL_HANDLE& result = Deref(tl);
        Require(producer.Named<CSystem>(Self().name).empty(), GC_ERR_RESOURCE_IN_USE, "The system is already open");
        result = producer.Open<CSystem>(nullptr).Handle();
    });
}

SIM_EXPORT GC_ERROR TLClose(TL_HANDLE tl)
{
    return CloseModule<CSystem>(Function::TLClose, tl);
}

SIM_EXPORT GC_ERROR TLGetInfo(TL_HANDLE tl, TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return WithModule<CSystem>({Function::TLGetInfo, {.handle = tl, .code = command}}, [&](CSystem&) {
        return SystemInfo(command, {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR TLUpdateInterfaceList(TL_HANDLE tl, bool8_t* changed, uint64_t timeoutMs)
{
    return WithModule<CSystem>({Function::TLUpdateInterfaceList, {.handle = tl, .timeoutMs = timeoutMs}},
                               [&](CSystem& system) {
                                   const bool result = system.UpdateList();
                                   if (changed)
                                       *changed = result;
                               });
}

SIM_EXPORT GC_ERROR TLGetNumInterfaces(TL_HANDLE tl, uint32_t* count)
{
    return WithModule<CSystem>({Function::TLGetNumInterfaces, {tl}},
                               [&](CSystem& system) { Deref(count) = system.Count(); });
}

SIM_EXPORT GC_ERROR TLGetInterfaceID(TL_HANDLE tl, uint32_t index, char* id, size_t* size)
{
    return WithModule<CSystem>({Function::TLGetInterfaceID, {.handle = tl, .code = index}},
                               [&](CSystem& system) { return CReply(id, size).Text(system.Listed(index).id); });
}

SIM_EXPORT GC_ERROR TLGetInterfaceInfo(TL_HANDLE tl, const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type,
                                       void* buffer, size_t* size)
{
    return WithModule<CSystem>({Function::TLGetInterfaceInfo, {.handle = tl, .code = command}, id},
                               [&](CSystem& system) {
                                   return InterfaceInfo(system.Listed(TextOf(id)).id, command, {type, buffer, size});
                               });
}

SIM_EXPORT GC_ERROR TLOpenInterface(TL_HANDLE tl, const char* id, IF_HANDLE* iface)
{
    return WithModule<CSystem>({Function::TLOpenInterface, {tl}, id}, [&](CSystem& system) {
        IF_HANDLE& result = Deref(iface);
        result = system.OpenInterface(TextOf(id));
    });
}

// ---- Interfaces ----

SIM_EXPORT GC_ERROR IFClose(IF_HANDLE iface)
{
    return CloseModule<CInterface>(Function::IFClose, iface);
}

SIM_EXPORT GC_ERROR IFGetInfo(IF_HANDLE iface, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                              size_t* size)
{
    return WithModule<CInterface>({Function::IFGetInfo, {.handle = iface, .code = command}}, [&](CInterface& module) {
        return InterfaceInfo(module.Name(), command, {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR IFUpdateDeviceList(IF_HANDLE iface, bool8_t* changed, uint64_t timeoutMs)
{
    return Enter({Function::IFUpdateDeviceList, {.handle = iface, .timeoutMs = timeoutMs}}, [&] {
        Lock lock = Producer().LockAll();
        const bool result = CInterface::UpdateList(iface, lock, timeoutMs);
        if (changed)
            *changed = result;
    });
}

SIM_EXPORT GC_ERROR IFGetNumDevices(IF_HANDLE iface, uint32_t* count)
{
    return WithModule<CInterface>({Function::IFGetNumDevices, {iface}},
                                  [&](CInterface& module) { Deref(count) = module.Count(); });
}

SIM_EXPORT GC_ERROR IFGetDeviceID(IF_HANDLE iface, uint32_t index, char* id, size_t* size)
{
    return WithModule<CInterface>({Function::IFGetDeviceID, {.handle = iface, .code = index}}, [&](CInterface& module) {
        return CReply(id, size).Text(module.Listed(index).DeviceId());
    });
}

SIM_EXPORT GC_ERROR IFGetDeviceInfo(IF_HANDLE iface, const char* id, DEVICE_INFO_CMD command, INFO_DATATYPE* type,
                                    void* buffer, size_t* size)
{
    return WithModule<CInterface>(
        {Function::IFGetDeviceInfo, {.handle = iface, .code = command}, id}, [&](CInterface& module) {
            return module.DeviceInfo(module.Listed(TextOf(id)), command, {type, buffer, size});
        });
}

SIM_EXPORT GC_ERROR IFOpenDevice(IF_HANDLE iface, const char* id, DEVICE_ACCESS_FLAGS access, DEV_HANDLE* device)
{
    return WithModule<CInterface>({Function::IFOpenDevice, {.handle = iface, .code = access}, id},
                                  [&](CInterface& module) {
                                      DEV_HANDLE& result = Deref(device);
                                      result = module.OpenDevice(TextOf(id), access);
                                  });
}

// ---- Devices ----

SIM_EXPORT GC_ERROR DevClose(DEV_HANDLE device)
{
    return CloseModule<CDevice>(Function::DevClose, device);
}

SIM_EXPORT GC_ERROR DevGetInfo(DEV_HANDLE device, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                               size_t* size)
{
    return WithModule<CDevice>({Function::DevGetInfo, {.handle = device, .code = command}}, [&](CDevice& module) {
        return static_cast<CInterface*>(module.Parent())->DeviceInfo(module.GetCamera(), command, {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR DevGetPort(DEV_HANDLE device, PORT_HANDLE* remotePort)
{
    return WithModule<CDevice>({Function::DevGetPort, {device}},
                               [&](CDevice& module) { Deref(remotePort) = module.RemotePort(); });
}

SIM_EXPORT GC_ERROR DevGetNumDataStreams(DEV_HANDLE device, uint32_t* count)
{
    return WithModule<CDevice>({Function::DevGetNumDataStreams, {device}},
                               [&](CDevice& module) { Deref(count) = module.GetCamera().streamCount; });
}

SIM_EXPORT GC_ERROR DevGetDataStreamID(DEV_HANDLE device, uint32_t index, char* id, size_t* size)
{
    return WithModule<CDevice>({Function::DevGetDataStreamID, {.handle = device, .code = index}},
                               [&](CDevice& module) { return CReply(id, size).Text(module.StreamId(index)); });
}

SIM_EXPORT GC_ERROR DevOpenDataStream(DEV_HANDLE device, const char* id, DS_HANDLE* stream)
{
    return WithModule<CDevice>({Function::DevOpenDataStream, {device}, id}, [&](CDevice& module) {
        DS_HANDLE& result = Deref(stream);
        result = module.OpenStream(TextOf(id));
    });
}

// ---- Data streams ----

SIM_EXPORT GC_ERROR DSClose(DS_HANDLE stream)
{
    return CloseModule<CStream>(Function::DSClose, stream);
}

SIM_EXPORT GC_ERROR DSGetInfo(DS_HANDLE stream, STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                              size_t* size)
{
    return WithSlot<CStream>({Function::DSGetInfo, {.handle = stream, .code = command}}, [&](CStream& module) {
        return module.Info(command, {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR DSAnnounceBuffer(DS_HANDLE stream, void* memory, size_t size, void* user, BUFFER_HANDLE* buffer)
{
    const Arguments arguments{.handle = stream, .address = reinterpret_cast<uintptr_t>(memory), .size = size};
    return WithSlot<CStream>({Function::DSAnnounceBuffer, arguments}, [&](CStream& module) {
        BUFFER_HANDLE& result = Deref(buffer);
        result = module.Announce(memory, size, user);
    });
}

SIM_EXPORT GC_ERROR DSRevokeBuffer(DS_HANDLE stream, BUFFER_HANDLE buffer, void** memory, void** user)
{
    return WithSlot<CStream>({Function::DSRevokeBuffer, {stream, buffer}},
                             [&](CStream& module) { module.Revoke(buffer, memory, user); });
}

SIM_EXPORT GC_ERROR DSQueueBuffer(DS_HANDLE stream, BUFFER_HANDLE buffer)
{
    return WithSlot<CStream>({Function::DSQueueBuffer, {stream, buffer}},
                             [&](CStream& module) { module.Queue(buffer); });
}

SIM_EXPORT GC_ERROR DSGetBufferInfo(DS_HANDLE stream, BUFFER_HANDLE handle, BUFFER_INFO_CMD command,
                                    INFO_DATATYPE* type, void* buffer, size_t* size)
{
    return WithSlot<CStream>({Function::DSGetBufferInfo, {stream, handle, command}}, [&](CStream& module) {
        return module.BufferInfo(handle, command, {type, buffer, size});
    });
}

SIM_EXPORT GC_ERROR DSFlushQueue(DS_HANDLE stream, ACQ_QUEUE_TYPE operation)
{
    return WithSlot<CStream>({Function::DSFlushQueue, {.handle = stream, .code = operation}},
                             [&](CStream& module) { module.Flush(operation); });
}

SIM_EXPORT GC_ERROR DSStartAcquisition(DS_HANDLE stream, ACQ_START_FLAGS flags, uint64_t frameCount)
{
    return WithSlot<CStream>({Function::DSStartAcquisition, {.handle = stream, .code = flags, .size = frameCount}},
                             [&](CStream& module) { module.Start(frameCount); });
}

SIM_EXPORT GC_ERROR DSStopAcquisition(DS_HANDLE stream, ACQ_STOP_FLAGS flags)
{
    return WithSlot<CStream>({Function::DSStopAcquisition, {.handle = stream, .code = flags}},
                             [](CStream& module) { module.Stop(); });
}

SIM_EXPORT GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE stream, size_t, void*, BUFFER_HANDLE*)
{
    return NotImplemented(Function::DSAllocAndAnnounceBuffer, stream);
}

SIM_EXPORT GC_ERROR DSGetBufferID(DS_HANDLE stream, uint32_t, BUFFER_HANDLE*)
{
    return NotImplemented(Function::DSGetBufferID, stream);
}

SIM_EXPORT GC_ERROR DSGetBufferChunkData(DS_HANDLE stream, BUFFER_HANDLE, SINGLE_CHUNK_DATA*, size_t*)
{
    return NotImplemented(Function::DSGetBufferChunkData, stream);
}

GENTL_STANDARD_FUNCTIONS(SIM_CHECK_SIGNATURE)
