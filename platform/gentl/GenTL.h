/*
 * Gives the types and numbers with which a consumer calls a producer module through function
 * pointers; nothing here runs. Handles lead downwards: GCInitLib, then TLOpen, an interface, a
 * device and a data stream, whose buffers are announced, queued and awaited through an event;
 * closing goes the other way. Each name in the lists at the end, with a P in front, is one of the
 * function pointer types, so a single X can declare a pointer and look up its symbol. A function
 * added to one must be added to the other. All handles are void*, so the compiler does not notice
 * one kind passed for another.
 */
#pragma once

// The C interface between a GenTL consumer and a producer (a .cti module). Every number and layout here is fixed by
// the standard, except the few marked as extensions. 64-bit systems have one calling convention, so none is named.

#include <cstddef>
#include <cstdint>

namespace GenTL
{

using bool8_t = uint8_t;

using TL_HANDLE = void*;
using IF_HANDLE = void*;
using DEV_HANDLE = void*;
using DS_HANDLE = void*;
using PORT_HANDLE = void*;
using BUFFER_HANDLE = void*;
using EVENTSRC_HANDLE = void*;
using EVENT_HANDLE = void*;

/// As a timeout or a number of frames: no limit.
inline constexpr uint64_t GENTL_INFINITE = 0xFFFFFFFFFFFFFFFFULL;

using GC_ERROR = int32_t;
// The enum is unnamed and the functions return plain int32_t, so a code that is not listed here
// still arrives intact. The compiler gives no warning for a case that a switch leaves out, so
// handle unknown codes explicitly.
enum : GC_ERROR
{
    GC_ERR_SUCCESS = 0,
    GC_ERR_ERROR = -1001,
    GC_ERR_NOT_INITIALIZED = -1002,
    GC_ERR_NOT_IMPLEMENTED = -1003,
    GC_ERR_RESOURCE_IN_USE = -1004,
    GC_ERR_ACCESS_DENIED = -1005,
    GC_ERR_INVALID_HANDLE = -1006,
    GC_ERR_INVALID_ID = -1007,
    // The call was valid but there is nothing to deliver, so callers may want to treat it apart
    // from the real failures.
    GC_ERR_NO_DATA = -1008,
    GC_ERR_INVALID_PARAMETER = -1009,
    GC_ERR_IO = -1010,
    // The ordinary end of a wait in which nothing happened, as when EventGetData reaches its
    // timeoutMs. A polling loop should carry on after it.
    GC_ERR_TIMEOUT = -1011,
    // What a thread waiting in EventGetData gets when another calls EventKill, which makes it the
    // usual signal to leave a waiting loop.
    GC_ERR_ABORT = -1012,
    GC_ERR_INVALID_BUFFER = -1013,
    GC_ERR_NOT_AVAILABLE = -1014,
    GC_ERR_INVALID_ADDRESS = -1015,
    // The size passed in was less than the value needs. A text may grow between the call that asks
    // for its size and the one that fetches it, so the pair may have to be repeated.
    GC_ERR_BUFFER_TOO_SMALL = -1016,
    GC_ERR_INVALID_INDEX = -1017,
    GC_ERR_PARSING_CHUNK_DATA = -1018,
    GC_ERR_INVALID_VALUE = -1019,
    GC_ERR_RESOURCE_EXHAUSTED = -1020,
    GC_ERR_OUT_OF_MEMORY = -1021,
    GC_ERR_BUSY = -1022,
    GC_ERR_AMBIGUOUS = -1023,
    // Custom errors go down from here, -10001 being the next, whereas the custom values of the
    // other enums start at 1000 and go up.
    GC_ERR_CUSTOM_ID = -10000,
    // Has the same value as GC_ERR_CUSTOM_ID, so a switch cannot have a case for both. Other
    // producers may use -10000 for something else.
    GC_ERR_DEVICE_LOST = GC_ERR_CUSTOM_ID, ///< Extension.
};

using INFO_DATATYPE = int32_t;
// The info functions write to a void* and report one of these through `type`. It decides how the
// bytes are read, so check it before casting the buffer.
enum : INFO_DATATYPE
{
    INFO_DATATYPE_UNKNOWN = 0,
    // The reported size counts the terminating zero: "abc" takes 4 bytes.
    INFO_DATATYPE_STRING = 1,
    // Each text ends with a zero and the list with one more: "ab" and "c" take 3 + 2 + 1 = 6
    // bytes. Reading it as a plain string would yield just the first.
    INFO_DATATYPE_STRINGLIST = 2,
    INFO_DATATYPE_INT16 = 3,
    INFO_DATATYPE_UINT16 = 4,
    INFO_DATATYPE_INT32 = 5,
    INFO_DATATYPE_UINT32 = 6,
    INFO_DATATYPE_INT64 = 7,
    INFO_DATATYPE_UINT64 = 8,
    INFO_DATATYPE_FLOAT64 = 9,
    INFO_DATATYPE_PTR = 10,
    // One byte, to be read as bool8_t. Reading it through a C++ bool would be undefined for values
    // other than 0 and 1.
    INFO_DATATYPE_BOOL8 = 11,
    // As wide as the platform's size_t, so 8 bytes on 64-bit systems; a uint32_t is too small to
    // receive it.
    INFO_DATATYPE_SIZET = 12,
    INFO_DATATYPE_BUFFER = 13,
    INFO_DATATYPE_PTRDIFF = 14,
    INFO_DATATYPE_CUSTOM_ID = 1000,
};

using TL_INFO_CMD = int32_t;
// Serves both GCGetInfo, which takes no handle and so can be asked before TLOpen, and TLGetInfo,
// which asks an open TL_HANDLE.
enum : TL_INFO_CMD
{
    TL_INFO_ID = 0,
    TL_INFO_VENDOR = 1,
    TL_INFO_MODEL = 2,
    TL_INFO_VERSION = 3,
    TL_INFO_TLTYPE = 4,
    TL_INFO_NAME = 5,
    TL_INFO_PATHNAME = 6,
    TL_INFO_DISPLAYNAME = 7,
    // The value is a TL_CHAR_ENCODING and says how to decode the producer's texts.
    TL_INFO_CHAR_ENCODING = 8,
    // Compare the major and minor numbers as integers, major first: 1.10 is later than 1.9, which
    // a comparison as decimals or texts would get wrong.
    TL_INFO_GENTL_VER_MAJOR = 9,
    TL_INFO_GENTL_VER_MINOR = 10,
    TL_INFO_CUSTOM_ID = 1000,
};

using TL_CHAR_ENCODING = int32_t;
// ASCII is a subset of UTF-8, so one UTF-8 decoder serves both values.
enum : TL_CHAR_ENCODING
{
    TL_CHAR_ENCODING_ASCII = 0,
    TL_CHAR_ENCODING_UTF8 = 1,
};

using INTERFACE_INFO_CMD = int32_t;
// The same commands go to TLGetInterfaceInfo, which names an interface by its ID without opening
// it, and to IFGetInfo, which takes an open handle.
enum : INTERFACE_INFO_CMD
{
    INTERFACE_INFO_ID = 0,
    INTERFACE_INFO_DISPLAYNAME = 1,
    INTERFACE_INFO_TLTYPE = 2,
    INTERFACE_INFO_CUSTOM_ID = 1000,
};

using DEVICE_ACCESS_FLAGS = int32_t;
// Passed to IFOpenDevice. Despite the name these are consecutive numbers and not bits: NONE |
// READONLY is 1 | 2 = 3, which is CONTROL. Pass exactly one.
enum : DEVICE_ACCESS_FLAGS
{
    DEVICE_ACCESS_UNKNOWN = 0,
    DEVICE_ACCESS_NONE = 1,
    DEVICE_ACCESS_READONLY = 2,
    DEVICE_ACCESS_CONTROL = 3,
    DEVICE_ACCESS_EXCLUSIVE = 4,
    DEVICE_ACCESS_CUSTOM_ID = 1000,
};

using DEVICE_ACCESS_STATUS = int32_t;
// Not interchangeable with DEVICE_ACCESS_FLAGS, though both are int32_t and the compiler accepts
// either: 3 means no access here but control there.
enum : DEVICE_ACCESS_STATUS
{
    DEVICE_ACCESS_STATUS_UNKNOWN = 0,
    DEVICE_ACCESS_STATUS_READWRITE = 1,
    DEVICE_ACCESS_STATUS_READONLY = 2,
    DEVICE_ACCESS_STATUS_NOACCESS = 3,
    DEVICE_ACCESS_STATUS_BUSY = 4,
    DEVICE_ACCESS_STATUS_OPEN_READWRITE = 5,
    DEVICE_ACCESS_STATUS_OPEN_READONLY = 6,
    DEVICE_ACCESS_STATUS_CUSTOM_ID = 1000,
};

using DEVICE_INFO_CMD = int32_t;
// IFGetDeviceInfo answers these for a device that is not open, by its ID, and DevGetInfo for an
// open one.
enum : DEVICE_INFO_CMD
{
    DEVICE_INFO_ID = 0,
    DEVICE_INFO_VENDOR = 1,
    DEVICE_INFO_MODEL = 2,
    DEVICE_INFO_TLTYPE = 3,
    DEVICE_INFO_DISPLAYNAME = 4,
    DEVICE_INFO_ACCESS_STATUS = 5,
    DEVICE_INFO_USER_DEFINED_NAME = 6,
    DEVICE_INFO_SERIAL_NUMBER = 7,
    DEVICE_INFO_VERSION = 8,
    // Ticks per second, which gives BUFFER_INFO_TIMESTAMP its unit: at 125000000, a difference of
    // 250000000 ticks is 2 seconds.
    DEVICE_INFO_TIMESTAMP_FREQUENCY = 9,
    DEVICE_INFO_CUSTOM_ID = 1000,
};

using ACQ_STOP_FLAGS = int32_t;
enum : ACQ_STOP_FLAGS
{
    ACQ_STOP_FLAGS_DEFAULT = 0,
    // Does not wait for the current frame to finish, so a partly filled buffer may still be
    // delivered; look at BUFFER_INFO_IS_INCOMPLETE.
    ACQ_STOP_FLAGS_KILL = 1,
    ACQ_STOP_FLAGS_CUSTOM_ID = 1000,
};

using ACQ_START_FLAGS = int32_t;
enum : ACQ_START_FLAGS
{
    ACQ_START_FLAGS_DEFAULT = 0,
    ACQ_START_FLAGS_CUSTOM_ID = 1000,
};

using ACQ_QUEUE_TYPE = int32_t;
// The operations of DSFlushQueue. DSQueueBuffer puts a buffer into the input pool, the producer
// fills it and moves it to the output queue, and EventGetData hands it to the consumer, who must
// queue it again for reuse.
enum : ACQ_QUEUE_TYPE
{
    ACQ_QUEUE_INPUT_TO_OUTPUT = 0,
    // Drops the delivery, not the memory: the buffers stay announced and can be queued again.
    ACQ_QUEUE_OUTPUT_DISCARD = 1,
    ACQ_QUEUE_ALL_TO_INPUT = 2,
    ACQ_QUEUE_UNQUEUED_TO_INPUT = 3,
    // Empties both the input pool and the output queue. Use it after stopping and before
    // DSRevokeBuffer, since a buffer that is still queued cannot be revoked.
    ACQ_QUEUE_ALL_DISCARD = 4,
    ACQ_QUEUE_CUSTOM_ID = 1000,
};

using STREAM_INFO_CMD = int32_t;
enum : STREAM_INFO_CMD
{
    STREAM_INFO_ID = 0,
    STREAM_INFO_NUM_DELIVERED = 1,
    STREAM_INFO_NUM_UNDERRUN = 2,
    STREAM_INFO_NUM_ANNOUNCED = 3,
    STREAM_INFO_NUM_QUEUED = 4,
    STREAM_INFO_NUM_AWAIT_DELIVERY = 5,
    STREAM_INFO_NUM_STARTED = 6,
    // Counts only if STREAM_INFO_DEFINES_PAYLOADSIZE is true; otherwise the size comes from the
    // remote device's PayloadSize feature.
    STREAM_INFO_PAYLOAD_SIZE = 7,
    STREAM_INFO_IS_GRABBING = 8,
    STREAM_INFO_DEFINES_PAYLOADSIZE = 9,
    STREAM_INFO_TLTYPE = 10,
    STREAM_INFO_NUM_CHUNKS_MAX = 11,
    STREAM_INFO_BUF_ANNOUNCE_MIN = 12,
    // In bytes. It matters for DSAnnounceBuffer, where the consumer brings the memory; with
    // DSAllocAndAnnounceBuffer the producer allocates it.
    STREAM_INFO_BUF_ALIGNMENT = 13,
    STREAM_INFO_CUSTOM_ID = 1000,
    // One above STREAM_INFO_CUSTOM_ID, so unlike the extensions GC_ERR_DEVICE_LOST and
    // EVENT_DEVICE_LOST it does not share a value with the start of its custom range.
    STREAM_INFO_BUF_ANNOUNCE_MAX = 1001, ///< Extension.
};

using BUFFER_INFO_CMD = int32_t;
enum : BUFFER_INFO_CMD
{
    BUFFER_INFO_BASE = 0,
    BUFFER_INFO_SIZE = 1,
    // The `user` pointer given when the buffer was announced, the same that EVENT_NEW_BUFFER_DATA
    // carries.
    BUFFER_INFO_USER_PTR = 2,
    BUFFER_INFO_TIMESTAMP = 3,
    BUFFER_INFO_NEW_DATA = 4,
    BUFFER_INFO_IS_QUEUED = 5,
    BUFFER_INFO_IS_ACQUIRING = 6,
    BUFFER_INFO_IS_INCOMPLETE = 7,
    BUFFER_INFO_TLTYPE = 8,
    // The bytes written by the latest acquisition, where BUFFER_INFO_SIZE is the capacity. Limit
    // reading to this, or data left from an earlier frame may be taken for new.
    BUFFER_INFO_SIZE_FILLED = 9,
    BUFFER_INFO_WIDTH = 10,
    BUFFER_INFO_HEIGHT = 11,
    BUFFER_INFO_XOFFSET = 12,
    BUFFER_INFO_YOFFSET = 13,
    // Extra bytes after each line, to be added to the row stride: 1000 pixels of one byte and a
    // padding of 24 put rows 1024 bytes apart.
    BUFFER_INFO_XPADDING = 14,
    BUFFER_INFO_YPADDING = 15,
    BUFFER_INFO_FRAMEID = 16,
    BUFFER_INFO_IMAGEPRESENT = 17,
    // Bytes from BUFFER_INFO_BASE to the first pixel; the image need not start at the base.
    BUFFER_INFO_IMAGEOFFSET = 18,
    BUFFER_INFO_PAYLOADTYPE = 19,
    // Has a meaning only together with BUFFER_INFO_PIXELFORMAT_NAMESPACE, as the same number can
    // name different formats in different namespaces.
    BUFFER_INFO_PIXELFORMAT = 20,
    BUFFER_INFO_PIXELFORMAT_NAMESPACE = 21,
    // The lines really delivered, which can be fewer than BUFFER_INFO_HEIGHT when the height
    // varies from frame to frame.
    BUFFER_INFO_DELIVERED_IMAGEHEIGHT = 22,
    BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE = 23,
    BUFFER_INFO_CHUNKLAYOUTID = 24,
    BUFFER_INFO_FILENAME = 25,
    BUFFER_INFO_PIXEL_ENDIANNESS = 26,
    BUFFER_INFO_DATA_SIZE = 27,
    BUFFER_INFO_TIMESTAMP_NS = 28,
    BUFFER_INFO_DATA_LARGER_THAN_BUFFER = 29,
    BUFFER_INFO_CONTAINS_CHUNKDATA = 30,
    BUFFER_INFO_CUSTOM_ID = 1000,
};

using PAYLOADTYPE_INFO_ID = int32_t;
enum : PAYLOADTYPE_INFO_ID
{
    PAYLOAD_TYPE_UNKNOWN = 0,
    PAYLOAD_TYPE_IMAGE = 1,
    PAYLOAD_TYPE_RAW_DATA = 2,
    PAYLOAD_TYPE_FILE = 3,
    PAYLOAD_TYPE_CHUNK_DATA = 4,
    PAYLOAD_TYPE_JPEG = 5,
    PAYLOAD_TYPE_JPEG2000 = 6,
    PAYLOAD_TYPE_H264 = 7,
    PAYLOAD_TYPE_CHUNK_ONLY = 8,
    PAYLOAD_TYPE_DEVICE_SPECIFIC = 9,
    PAYLOAD_TYPE_MULTI_PART = 10,
    PAYLOAD_TYPE_CUSTOM_ID = 1000,
};

using PIXELFORMAT_NAMESPACE_ID = int32_t;
enum : PIXELFORMAT_NAMESPACE_ID
{
    PIXELFORMAT_NAMESPACE_UNKNOWN = 0,
    PIXELFORMAT_NAMESPACE_GEV = 1,
    PIXELFORMAT_NAMESPACE_IIDC = 2,
    PIXELFORMAT_NAMESPACE_PFNC_16BIT = 3,
    PIXELFORMAT_NAMESPACE_PFNC_32BIT = 4,
    PIXELFORMAT_NAMESPACE_CUSTOM_ID = 1000,
};

using PORT_INFO_CMD = int32_t;
enum : PORT_INFO_CMD
{
    PORT_INFO_ID = 0,
    PORT_INFO_VENDOR = 1,
    PORT_INFO_MODEL = 2,
    PORT_INFO_TLTYPE = 3,
    PORT_INFO_MODULE = 4,
    // Byte order is told by two separate booleans, this and the next, and concerns the register
    // data that passes through GCReadPort and GCWritePort.
    PORT_INFO_LITTLE_ENDIAN = 5,
    PORT_INFO_BIG_ENDIAN = 6,
    PORT_INFO_ACCESS_READ = 7,
    PORT_INFO_ACCESS_WRITE = 8,
    PORT_INFO_ACCESS_NA = 9,
    PORT_INFO_ACCESS_NI = 10,
    PORT_INFO_VERSION = 11,
    PORT_INFO_PORTNAME = 12,
    PORT_INFO_CUSTOM_ID = 1000,
};

using URL_INFO_CMD = int32_t;
// For GCGetPortURLInfo, whose index runs from 0 to one less than the count from GCGetNumPortURLs.
enum : URL_INFO_CMD
{
    URL_INFO_URL = 0,
    URL_INFO_SCHEMA_VER_MAJOR = 1,
    URL_INFO_SCHEMA_VER_MINOR = 2,
    URL_INFO_FILE_VER_MAJOR = 3,
    URL_INFO_FILE_VER_MINOR = 4,
    URL_INFO_FILE_VER_SUBMINOR = 5,
    URL_INFO_FILE_SHA1_HASH = 6,
    // With URL_INFO_FILE_SIZE this tells what to read through GCReadPort when the description file
    // lies in the module's registers.
    URL_INFO_FILE_REGISTER_ADDRESS = 7,
    URL_INFO_FILE_SIZE = 8,
    URL_INFO_SCHEME = 9,
    URL_INFO_FILENAME = 10,
    URL_INFO_CUSTOM_ID = 1000,
};

using EVENT_TYPE = int32_t;
// GCRegisterEvent turns a source handle and one of these into an EVENT_HANDLE. GCUnregisterEvent
// takes the source and type again, not that handle, so keep both.
enum : EVENT_TYPE
{
    EVENT_ERROR = 0,
    EVENT_NEW_BUFFER = 1,
    EVENT_FEATURE_INVALIDATE = 2,
    EVENT_FEATURE_CHANGE = 3,
    EVENT_REMOTE_DEVICE = 4,
    EVENT_MODULE = 5,
    EVENT_CUSTOM_ID = 1000,
    // Equal to EVENT_CUSTOM_ID, so a producer without this extension may refuse it or give the
    // number another meaning.
    EVENT_DEVICE_LOST = EVENT_CUSTOM_ID, ///< Extension; registered on the remote device's port.
};

using EVENT_INFO_CMD = int32_t;
enum : EVENT_INFO_CMD
{
    EVENT_EVENT_TYPE = 0,
    EVENT_NUM_IN_QUEUE = 1,
    EVENT_NUM_FIRED = 2,
    // The largest size that EventGetData can need for this event, so one buffer of that size can
    // be reused for all deliveries.
    EVENT_SIZE_MAX = 3,
    EVENT_INFO_DATA_SIZE_MAX = 4,
    EVENT_INFO_CUSTOM_ID = 1000,
};

using EVENT_DATA_INFO_CMD = int32_t;
// For EventGetDataInfo, which picks values out of the bytes that EventGetData has already fetched,
// so that their layout can stay private to the producer.
enum : EVENT_DATA_INFO_CMD
{
    EVENT_DATA_ID = 0,
    EVENT_DATA_VALUE = 1,
    EVENT_DATA_NUMID = 2,
    EVENT_DATA_CUSTOM_ID = 1000,
};

/// What EventGetData delivers for EVENT_NEW_BUFFER.
struct EVENT_NEW_BUFFER_DATA
{
    // Belongs to the consumer from delivery until it goes back through DSQueueBuffer.
    BUFFER_HANDLE BufferHandle;
    void* pUserPointer;
};

// One register access in the array for GCReadPortStacked or GCWritePortStacked. Their count is the
// array's length going in and the number of entries carried out coming back, which shows where a
// failed call stopped.
struct PORT_REGISTER_STACK_ENTRY
{
    uint64_t Address;
    // Points to the caller's memory, the target of a read and the source of a write. It is not
    // const because both directions share this struct.
    void* pBuffer;
    size_t Size;
};

// DSGetBufferChunkData fills an array of these; its count is in entries, not bytes.
struct SINGLE_CHUNK_DATA
{
    uint64_t ChunkID;
    // Signed, in bytes from the start of the buffer. The entry holds no pointer, so add this to
    // BUFFER_INFO_BASE to reach the data.
    ptrdiff_t ChunkOffset;
    size_t ChunkLength;
};

// A function that fills (buffer, size) reports the size that it needs when the buffer is null.
using PGCGetInfo = GC_ERROR (*)(TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
using PGCGetLastError = GC_ERROR (*)(GC_ERROR* code, char* text, size_t* size);
using PGCInitLib = GC_ERROR (*)();
using PGCCloseLib = GC_ERROR (*)();
using PGCReadPort = GC_ERROR (*)(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size);
using PGCWritePort = GC_ERROR (*)(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size);
using PGCGetPortURL = GC_ERROR (*)(PORT_HANDLE port, char* url, size_t* size);
using PGCGetPortInfo = GC_ERROR (*)(PORT_HANDLE port, PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                                    size_t* size);
using PGCRegisterEvent = GC_ERROR (*)(EVENTSRC_HANDLE source, EVENT_TYPE type, EVENT_HANDLE* event);
using PGCUnregisterEvent = GC_ERROR (*)(EVENTSRC_HANDLE source, EVENT_TYPE type);
using PEventGetData = GC_ERROR (*)(EVENT_HANDLE event, void* buffer, size_t* size, uint64_t timeoutMs);
using PEventGetDataInfo = GC_ERROR (*)(EVENT_HANDLE event, const void* data, size_t dataSize,
                                       EVENT_DATA_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
using PEventGetInfo = GC_ERROR (*)(EVENT_HANDLE event, EVENT_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                                   size_t* size);
using PEventFlush = GC_ERROR (*)(EVENT_HANDLE event);
using PEventKill = GC_ERROR (*)(EVENT_HANDLE event);
using PTLOpen = GC_ERROR (*)(TL_HANDLE* tl);
using PTLClose = GC_ERROR (*)(TL_HANDLE tl);
using PTLGetInfo = GC_ERROR (*)(TL_HANDLE tl, TL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size);
using PTLGetNumInterfaces = GC_ERROR (*)(TL_HANDLE tl, uint32_t* count);
using PTLGetInterfaceID = GC_ERROR (*)(TL_HANDLE tl, uint32_t index, char* id, size_t* size);
using PTLGetInterfaceInfo = GC_ERROR (*)(TL_HANDLE tl, const char* id, INTERFACE_INFO_CMD command, INFO_DATATYPE* type,
                                         void* buffer, size_t* size);
using PTLOpenInterface = GC_ERROR (*)(TL_HANDLE tl, const char* id, IF_HANDLE* iface);
using PTLUpdateInterfaceList = GC_ERROR (*)(TL_HANDLE tl, bool8_t* changed, uint64_t timeoutMs);
using PIFClose = GC_ERROR (*)(IF_HANDLE iface);
using PIFGetInfo = GC_ERROR (*)(IF_HANDLE iface, INTERFACE_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                                size_t* size);
using PIFGetNumDevices = GC_ERROR (*)(IF_HANDLE iface, uint32_t* count);
using PIFGetDeviceID = GC_ERROR (*)(IF_HANDLE iface, uint32_t index, char* id, size_t* size);
using PIFUpdateDeviceList = GC_ERROR (*)(IF_HANDLE iface, bool8_t* changed, uint64_t timeoutMs);
using PIFGetDeviceInfo = GC_ERROR (*)(IF_HANDLE iface, const char* id, DEVICE_INFO_CMD command, INFO_DATATYPE* type,
                                      void* buffer, size_t* size);
using PIFOpenDevice = GC_ERROR (*)(IF_HANDLE iface, const char* id, DEVICE_ACCESS_FLAGS access, DEV_HANDLE* device);
using PDevGetPort = GC_ERROR (*)(DEV_HANDLE device, PORT_HANDLE* remotePort);
using PDevGetNumDataStreams = GC_ERROR (*)(DEV_HANDLE device, uint32_t* count);
using PDevGetDataStreamID = GC_ERROR (*)(DEV_HANDLE device, uint32_t index, char* id, size_t* size);
using PDevOpenDataStream = GC_ERROR (*)(DEV_HANDLE device, const char* id, DS_HANDLE* stream);
using PDevGetInfo = GC_ERROR (*)(DEV_HANDLE device, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                                 size_t* size);
using PDevClose = GC_ERROR (*)(DEV_HANDLE device);
using PDSAnnounceBuffer = GC_ERROR (*)(DS_HANDLE stream, void* memory, size_t size, void* user, BUFFER_HANDLE* buffer);
using PDSAllocAndAnnounceBuffer = GC_ERROR (*)(DS_HANDLE stream, size_t size, void* user, BUFFER_HANDLE* buffer);
using PDSFlushQueue = GC_ERROR (*)(DS_HANDLE stream, ACQ_QUEUE_TYPE operation);
using PDSStartAcquisition = GC_ERROR (*)(DS_HANDLE stream, ACQ_START_FLAGS flags, uint64_t frameCount);
using PDSStopAcquisition = GC_ERROR (*)(DS_HANDLE stream, ACQ_STOP_FLAGS flags);
using PDSGetInfo = GC_ERROR (*)(DS_HANDLE stream, STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                                size_t* size);
using PDSGetBufferID = GC_ERROR (*)(DS_HANDLE stream, uint32_t index, BUFFER_HANDLE* buffer);
using PDSClose = GC_ERROR (*)(DS_HANDLE stream);
using PDSRevokeBuffer = GC_ERROR (*)(DS_HANDLE stream, BUFFER_HANDLE buffer, void** memory, void** user);
using PDSQueueBuffer = GC_ERROR (*)(DS_HANDLE stream, BUFFER_HANDLE buffer);
using PDSGetBufferInfo = GC_ERROR (*)(DS_HANDLE stream, BUFFER_HANDLE handle, BUFFER_INFO_CMD command,
                                      INFO_DATATYPE* type, void* buffer, size_t* size);
using PGCGetNumPortURLs = GC_ERROR (*)(PORT_HANDLE port, uint32_t* count);
using PGCGetPortURLInfo = GC_ERROR (*)(PORT_HANDLE port, uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type,
                                       void* buffer, size_t* size);
using PGCReadPortStacked = GC_ERROR (*)(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
using PGCWritePortStacked = GC_ERROR (*)(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
using PDSGetBufferChunkData = GC_ERROR (*)(DS_HANDLE stream, BUFFER_HANDLE buffer, SINGLE_CHUNK_DATA* chunks,
                                           size_t* count);

// Extensions of GigE Vision producers. Addresses are dotted texts.
using PIFIpConfiguration = GC_ERROR (*)(IF_HANDLE iface, const char* id, uint32_t mode, const char* ip,
                                        const char* mask, const char* gateway, const char* userId);
using PIFForceIp = GC_ERROR (*)(IF_HANDLE iface, const char* id, const char* ip, const char* mask, const char* gateway);
using PIFResetDevice = GC_ERROR (*)(IF_HANDLE iface, const char* id, uint32_t mode);

} // namespace GenTL

// clang-format off
/// Applies X to the name of each entry point that the standard defines.
#define GENTL_STANDARD_FUNCTIONS(X) \
    X(GCGetInfo) X(GCGetLastError) X(GCInitLib) X(GCCloseLib) X(GCReadPort) X(GCWritePort) X(GCGetPortURL) \
    X(GCGetPortInfo) X(GCRegisterEvent) X(GCUnregisterEvent) X(EventGetData) X(EventGetDataInfo) X(EventGetInfo) \
    X(EventFlush) X(EventKill) X(TLOpen) X(TLClose) X(TLGetInfo) X(TLGetNumInterfaces) X(TLGetInterfaceID) \
    X(TLGetInterfaceInfo) X(TLOpenInterface) X(TLUpdateInterfaceList) X(IFClose) X(IFGetInfo) X(IFGetNumDevices) \
    X(IFGetDeviceID) X(IFUpdateDeviceList) X(IFGetDeviceInfo) X(IFOpenDevice) X(DevGetPort) X(DevGetNumDataStreams) \
    X(DevGetDataStreamID) X(DevOpenDataStream) X(DevGetInfo) X(DevClose) X(DSAnnounceBuffer) \
    X(DSAllocAndAnnounceBuffer) X(DSFlushQueue) X(DSStartAcquisition) X(DSStopAcquisition) X(DSGetInfo) \
    X(DSGetBufferID) X(DSClose) X(DSRevokeBuffer) X(DSQueueBuffer) X(DSGetBufferInfo) X(GCGetNumPortURLs) \
    X(GCGetPortURLInfo) X(GCReadPortStacked) X(GCWritePortStacked) X(DSGetBufferChunkData)

/// Applies X to the name of every entry point, the extensions last.
#define GENTL_FUNCTIONS(X) GENTL_STANDARD_FUNCTIONS(X) X(IFIpConfiguration) X(IFForceIp) X(IFResetDevice)
// clang-format on
