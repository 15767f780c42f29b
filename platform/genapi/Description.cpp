#include "platform/genapi/Description.h"

#include "platform/genapi/FormulaNodes.h"
#include "platform/genapi/NodeMap.h"
#include "platform/genapi/PortNode.h"
#include "platform/genapi/RegisterNodes.h"
#include "platform/genapi/ValueNodes.h"

#include <pugixml.hpp>

#include <array>
#include <deque>
#include <map>

namespace GenApi
{
namespace
{
using GenICam::RuntimeException;

/// Every element of a description passes through here, so this is a hash table, laid out at compile time.
class CTagTable
{
public:
    constexpr CTagTable()
    {
#define GENAPI_INSERT(name) m_slots[SlotOf(#name)] = {#name, ETag::name};
        GENAPI_TAGS(GENAPI_INSERT)
#undef GENAPI_INSERT
    }

    ETag Of(pugi::xml_node element) const
    {
        return m_slots[SlotOf(element.name())].tag;
    }

private:
    struct Slot
    {
        const char* name = nullptr;
        ETag tag = ETag::Unknown;
    };

    constexpr size_t SlotOf(const char* name) const
    {
        // The first letters tell nearly all tags apart, and spare most unknown elements any comparison.
        size_t slot = 0;
        for (size_t i = 0; i < 4 && name[i] != '\0'; ++i)
            slot = slot * 33 + static_cast<uint8_t>(name[i]);
        for (slot %= m_slots.size(); m_slots[slot].name && !IsSame(m_slots[slot].name, name);)
            slot = (slot + 1) % m_slots.size();
        return slot;
    }

    static constexpr bool IsSame(const char* first, const char* second)
    {
        for (; *first == *second; ++first, ++second)
            if (*first == '\0')
                return true;
        return false;
    }

    std::array<Slot, 512> m_slots{};
};

constexpr CTagTable kTags;

std::unique_ptr<CNode> MakeNode(ETag tag)
{
    switch (tag)
    {
    // clang-format off
    case ETag::Node:          return std::make_unique<CNode>();
    case ETag::Category:      return std::make_unique<CCategoryNode>();
    case ETag::Integer:       return std::make_unique<CIntegerFace<CNumberNode>>();
    case ETag::IntReg:
    case ETag::MaskedIntReg:
    case ETag::StructEntry:   return std::make_unique<CIntegerFace<CIntegerRegister>>();
    case ETag::IntSwissKnife: return std::make_unique<CIntegerFace<CSwissKnife>>();
    case ETag::IntConverter:  return std::make_unique<CIntegerFace<CConverter>>();
    case ETag::Float:         return std::make_unique<CFloatFace<CNumberNode>>();
    case ETag::FloatReg:      return std::make_unique<CFloatFace<CFloatRegister>>();
    case ETag::SwissKnife:    return std::make_unique<CFloatFace<CSwissKnife>>();
    case ETag::Converter:     return std::make_unique<CFloatFace<CConverter>>();
    case ETag::Boolean:       return std::make_unique<CBooleanNode>();
    case ETag::Command:       return std::make_unique<CCommandNode>();
    case ETag::Enumeration:   return std::make_unique<CEnumerationNode>();
    case ETag::String:        return std::make_unique<CStringFace<CStringNode>>();
    case ETag::StringReg:     return std::make_unique<CStringFace<CStringRegister>>();
    case ETag::Register:      return std::make_unique<CRawRegister>();
    case ETag::Port:          return std::make_unique<CPortNode>();
    default:                  return std::make_unique<CForeignNode>();
        // clang-format on
    }
}

bool IsRegister(ETag tag)
{
    return tag == ETag::IntReg || tag == ETag::MaskedIntReg || tag == ETag::FloatReg || tag == ETag::StringReg ||
           tag == ETag::Register;
}

std::string_view NameOf(pugi::xml_node element)
{
    return Trimmed(element.attribute("Name").value());
}

/// Makes all nodes first and hands them their elements afterwards, so that a link may point forward.
class CLoader final : public IProperty
{
public:
    CLoader(CNodeMap& map, size_t xmlSize) : m_map(map), m_allowance(xmlSize), m_formulas(map, m_allowance) {}

    void Load(pugi::xml_node root)
    {
        DeclareAll(root);
        m_map.IndexNames();
        for (const Declaration& declaration : m_declarations)
        {
            m_node = declaration.node;
            Configure(declaration.shared);
            Configure(declaration.element);
            m_node->Finish(m_formulas);
            m_formulas.Clear();
        }
        m_map.SetLinks(m_links);
    }

    std::string_view Text() override
    {
        std::string_view text = m_element.value();
        if (m_element.first_child())
        {
            // Comments and CDATA sections cut a text into pieces.
            std::string& joined = m_joinedTexts.emplace_back(text);
            for (pugi::xml_node piece = m_element.first_child(); piece; piece = piece.next_sibling())
            {
                m_allowance.Spend(1);
                joined += piece.value();
            }
            text = joined;
        }
        m_allowance.Spend(text.size());
        return text;
    }

    std::string_view Attribute(const char* name) override
    {
        for (pugi::xml_attribute attribute = m_element.first_attribute(); attribute;
             attribute = attribute.next_attribute())
        {
            const std::string_view value = attribute.value();
            m_allowance.Spend(1 + value.size());
            if (std::string_view(attribute.name()) == name)
                return Trimmed(value);
        }
        return {};
    }

    CNode& Find(std::string_view name) override
    {
        CNode* const node = m_map.Find(name);
        if (!node)
            Refuse(name);
        return *node;
    }

    CNode& Nested() override
    {
        const auto found = m_nested.find(m_element);
        if (found == m_nested.end())
            Refuse(Attribute("Name"));
        return *found->second;
    }

    CNode& Depend(CNode& source, ELink kind) override
    {
        m_allowance.Spend(8);
        m_links.push_back({m_node->Index(), source.Index(), kind});
        return source;
    }

    void Select(CNode& feature) override { m_links.push_back({feature.Index(), m_node->Index(), ELink::Selector}); }

    CFormulaCompiler& Formulas() override { return m_formulas; }

    [[noreturn]] void Refuse(std::string_view text) override
    {
        m_node->Fail<RuntimeException>("has an invalid " + std::string(m_element.name()) + ": \"" + std::string(text) +
                                       '"');
    }

private:
    struct Declaration
    {
        CNode* node;
        pugi::xml_node element;
        pugi::xml_node shared; ///< The StructReg whose elements an entry inherits.
    };

    /// Groups nest without limit, so they are entered without recursion.
    void DeclareAll(pugi::xml_node root)
    {
        for (pugi::xml_node element = root.first_child(); element;)
        {
            const ETag tag = kTags.Of(element);
            if (tag == ETag::Group && element.first_child())
            {
                element = element.first_child();
                continue;
            }
            Declare(element, tag);
            while (!element.next_sibling() && element.parent() != root)
                element = element.parent();
            element = element.next_sibling();
        }
    }

    void Declare(pugi::xml_node element, ETag tag)
    {
        if (tag == ETag::StructReg)
        {
            DeclareStructEntries(element);
            DeclareAddressFormulas(element);
            return;
        }

        const std::string_view name = NameOf(element);
        if (name.empty() || tag == ETag::Group)
            return;
        CNode& node = Add(MakeNode(tag), std::string(name), element);
        if (tag == ETag::Enumeration)
            DeclareEnumEntries(element, static_cast<CEnumerationNode&>(node));
        else if (IsRegister(tag))
            DeclareAddressFormulas(element);
    }

    void DeclareStructEntries(pugi::xml_node element)
    {
        // A ring joins each entry to all the others with one link apiece.
        const auto first = static_cast<NodeIndex>(m_declarations.size());
        for (const pugi::xml_node entry : element.children("StructEntry"))
        {
            const NodeIndex index =
                Add(MakeNode(ETag::StructEntry), std::string(NameOf(entry)), entry, element).Index();
            m_links.push_back({index + 1, index, ELink::Sibling});
        }
        if (m_declarations.size() > first)
            m_links.back().user = first;
    }

    void DeclareEnumEntries(pugi::xml_node element, CEnumerationNode& enumeration)
    {
        for (const pugi::xml_node child : element.children("EnumEntry"))
        {
            auto entry = std::make_unique<CEnumEntryNode>(NameOf(child));
            enumeration.AddEntry(*entry);
            Add(std::move(entry), EntryNodeName(enumeration.Name(), NameOf(child)), child);
        }
    }

    void DeclareAddressFormulas(pugi::xml_node element)
    {
        for (const pugi::xml_node child : element.children("IntSwissKnife"))
            m_nested[child] = &Add(MakeNode(ETag::IntSwissKnife), std::string(NameOf(child)), child);
    }

    CNode& Add(std::unique_ptr<CNode> made, std::string name, pugi::xml_node element, pugi::xml_node shared = {})
    {
        m_allowance.Spend(name.size());
        CNode& node = m_map.Add(std::move(made), std::move(name));
        m_declarations.push_back({&node, element, shared});
        return node;
    }

    void Configure(pugi::xml_node element)
    {
        for (m_element = element.first_child(); m_element; m_element = m_element.next_sibling())
        {
            m_allowance.Spend(1);
            if (const ETag tag = kTags.Of(m_element); tag != ETag::Unknown)
                TakeNamed(tag);
        }
    }

    /// A number of the element that the node cannot use, such as a float beyond 64 bits where it takes a whole
    /// number, is refused in the node's name.
    void TakeNamed(ETag tag)
    {
        try
        {
            m_node->Take(tag, *this);
        }
        catch (const CArithmeticException& failure)
        {
            Refuse(failure.what());
        }
    }

    CNodeMap& m_map;
    CAllowance m_allowance;
    CFormulaCompiler m_formulas;
    std::vector<Declaration> m_declarations;
    std::vector<CLinkGraph::Link> m_links;
    std::map<pugi::xml_node, CNode*> m_nested;
    std::deque<std::string> m_joinedTexts;
    CNode* m_node = nullptr;
    pugi::xml_node m_element;
};
} // namespace

void LoadDescription(std::string_view xml, CNodeMap& map)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_embed_pcdata);
    if (!result)
        throw RuntimeException("The description is no valid XML: " + std::string(result.description()) + " at byte " +
                               std::to_string(result.offset));

    const pugi::xml_node root = document.child("RegisterDescription");
    if (!root)
        throw RuntimeException("The description has no RegisterDescription");
    CLoader(map, xml.size()).Load(root);
}
} // namespace GenApi
