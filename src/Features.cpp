#include "src/Features.h"

#include "TLClass/TLClassFeature/FeatureControl.h"
#include "common/GenICamErrors.h"

using Orvesta::qvstring;

int64_t CIntFeature::__GetMin(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetMin(); });
}

int64_t CIntFeature::__GetMax(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetMax(); });
}

int64_t CIntFeature::__GetInc(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetInc(); });
}

int64_t CIntFeature::__GetValue(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetValue(); });
}

void CIntFeature::__SetValue(Node& node, int64_t value)
{
    MapWriteErrors(QV_HERE, [&] { node.SetValue(value); });
}

double CFloatFeature::__GetMin(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetMin(); });
}

double CFloatFeature::__GetMax(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetMax(); });
}

bool CFloatFeature::__HasInc(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.HasInc(); });
}

double CFloatFeature::__GetInc(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.HasInc() ? node.GetInc() : 0.0; });
}

qvstring CFloatFeature::__GetUnit(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return qvstring(node.GetUnit().c_str()); });
}

double CFloatFeature::__GetValue(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetValue(); });
}

void CFloatFeature::__SetValue(Node& node, double value)
{
    MapWriteErrors(QV_HERE, [&] { node.SetValue(value); });
}

Orvesta::qvstring_vector CEnumFeature::__GetEnumEntryList(Node& node)
{
    Orvesta::qvstring_vector names;
    for (const GenApi::IEnumEntry* entry : MapReadErrors(QV_HERE, [&] { return GetAvailableEntries(node); }))
        names.push_back(entry->GetSymbolic().c_str());
    return names;
}

qvstring CEnumFeature::__GetValue(Node& node)
{
    const GenApi::IEnumEntry* entry = MapReadErrors(QV_HERE, [&] { return node.GetCurrentEntry(); });
    if (entry == nullptr)
        throw CUnexpectedError("NULL pointer dereferenced", QV_HERE);
    return entry->GetSymbolic().c_str();
}

void CEnumFeature::__SetValue(Node& node, const qvstring& name)
{
    MapWriteErrors(QV_HERE, [&] { node.FromString(name.c_str()); });
}

bool CBoolFeature::__GetValue(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetValue(); });
}

void CBoolFeature::__SetValue(Node& node, bool value)
{
    MapWriteErrors(QV_HERE, [&] { node.SetValue(value); });
}

qvstring CStringFeature::__GetValue(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return qvstring(node.GetValue().c_str()); });
}

void CStringFeature::__SetValue(Node& node, const qvstring& value)
{
    MapWriteErrors(QV_HERE, [&] { node.SetValue(value.c_str()); });
}

int64_t CStringFeature::__GetStringMaxLength(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetMaxLength(); });
}

void CCommandFeature::__Execute(Node& node)
{
    MapReadErrors(QV_HERE, [&] { node.Execute(); });
}

int64_t CRegisterFeature::__GetLength(Node& node)
{
    return MapReadErrors(QV_HERE, [&] { return node.GetLength(); });
}

void CRegisterFeature::__GetBuffer(Node& node, uint8_t* buffer, int64_t length)
{
    __CheckBuffer(node, buffer, length, QV_HERE);
    MapReadErrors(QV_HERE, [&] { node.Get(buffer, length); });
}

void CRegisterFeature::__SetBuffer(Node& node, const uint8_t* buffer, int64_t length)
{
    __CheckBuffer(node, buffer, length, QV_HERE);
    MapWriteErrors(QV_HERE, [&] { node.Set(buffer, length); });
}

void CRegisterFeature::__CheckBuffer(Node& node, const uint8_t* buffer, int64_t length, const SourcePlace& place)
{
    const int64_t registerLength = __GetLength(node);
    if (buffer == nullptr)
        throw CInvalidParameterError("NULL pointer dereferenced", place);
    if (length != registerLength)
        throw CInvalidParameterError("Buffer length does not match", place);
}
