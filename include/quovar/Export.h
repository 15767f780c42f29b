// How the library's public names are made visible. Define QUOVAR_STATIC when the library is linked statically.
#pragma once

#if defined(QUOVAR_STATIC)
#define QUOVAR_API
#elif !defined(_WIN32)
#define QUOVAR_API __attribute__((visibility("default")))
#elif defined(QUOVAR_BUILDING)
#define QUOVAR_API __declspec(dllexport)
#else
#define QUOVAR_API __declspec(dllimport)
#endif

// An exported instance of a template is declared with QUOVAR_EXTERN_API and defined with QUOVAR_INSTANCE_API, because
// Microsoft's compiler takes the export on the definition only, and the others on the declaration only.
#if defined(_MSC_VER) && defined(QUOVAR_BUILDING)
#define QUOVAR_EXTERN_API
#define QUOVAR_INSTANCE_API QUOVAR_API
#else
#define QUOVAR_EXTERN_API QUOVAR_API
#define QUOVAR_INSTANCE_API
#endif

#if defined(_MSC_VER)
// Exported classes have bases and private members that are not exported; only the library's own code reaches into them.
#pragma warning(disable : 4251 4275)
#endif

/// The members that every exported interface starts with. An interface has no data, so copying one copies nothing.
#define QUOVAR_INTERFACE(Name)                                                                                         \
    Name();                                                                                                            \
    Name(const Name&);                                                                                                 \
    virtual ~Name();                                                                                                   \
    Name& operator=(const Name&) /* NOLINT(bugprone-macro-parentheses): Name is a type */
