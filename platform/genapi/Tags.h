// The elements of a description that mean something to us.
#pragma once

#include <cstdint>

// clang-format off
#define GENAPI_TAGS(X) \
    X(Group) X(StructReg) X(StructEntry) X(Node) X(Category) X(Integer) X(IntReg) X(MaskedIntReg) X(IntSwissKnife) \
    X(IntConverter) X(Float) X(FloatReg) X(SwissKnife) X(Converter) X(Boolean) X(Command) X(Enumeration) \
    X(EnumEntry) X(String) X(StringReg) X(Register) X(Port) X(DisplayName) X(Visibility) X(ImposedAccessMode) \
    X(pIsImplemented) X(pIsAvailable) X(pIsLocked) X(pError) X(pInvalidator) X(pSelected) X(Streamable) X(EventID) \
    X(pFeature) X(Unit) X(Value) X(pValue) X(pValueCopy) X(pIndex) X(ValueIndexed) X(pValueIndexed) X(ValueDefault) \
    X(pValueDefault) X(Min) X(pMin) X(Max) X(pMax) X(Inc) X(pInc) X(OnValue) X(OffValue) X(CommandValue) \
    X(pCommandValue) X(NumericValue) X(Symbolic) X(Formula) X(FormulaTo) X(FormulaFrom) X(pVariable) X(Constant) \
    X(Expression) X(Slope) X(Address) X(pAddress) X(Length) X(pLength) X(AccessMode) X(pPort) X(Cachable) X(Sign) \
    X(Endianess) X(Bit) X(LSB) X(MSB) X(SwapEndianess)
// clang-format on

namespace GenApi
{
enum class ETag : uint8_t
{
    Unknown,
#define GENAPI_ENUMERATOR(name) name,
    GENAPI_TAGS(GENAPI_ENUMERATOR)
#undef GENAPI_ENUMERATOR
};
} // namespace GenApi
