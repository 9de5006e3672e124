#pragma once
// Type libraries: loading, registration and the format.
//
// ---------------------------------------------------------------------------
// The type-library format
// ---------------------------------------------------------------------------
// A type library is UTF-8 XML text. A server library carries it, terminated by
// a NUL byte, in the ELF section ".typelib" (COM_SERVER in automation.h puts it
// there, generated at compile time from the interface descriptions of
// description.h). LoadTypeLib reads that section from the file on disk without
// loading the library; it also accepts a file that holds the text itself.
//
//   <typelib format="1" name="Shapes" uuid="{LIBID}" version="1.2" lcid="1033" helpstring="Shape Library">
//    <importlib name="stdole" uuid="{00020430-0000-0000-C000-000000000046}" version="2.0" lcid="0"/>
//    <interface name="IShape" uuid="{IID}" version="1.0" flags="dual oleautomation dispatchable"
//               base="IDispatch" helpstring="Dispatch interface for Shape">
//     <member name="Name" dispid="201" kind="propget" returns="BSTR"/>
//     <member name="Name" dispid="201" kind="propput"><param type="BSTR"/></member>
//     <member name="Area" dispid="202" kind="method" returns="double" helpstring="Area in square units">
//      <param name="Scale" type="long"/>
//      <param name="Unit" type="VARIANT" optional="true"/>
//     </member>
//    </interface>
//    <coclass name="Shape" uuid="{CLSID}" version="1.0" flags="cancreate" progid="Shapes.Shape"
//             helpstring="Shape Object">
//     <implements name="IShape" default="true"/>
//    </coclass>
//   </typelib>
//
// - The <interface> and <coclass> elements, in document order, are the type
//   descriptions of the library (their position is the ITypeLib index).
//   COM_SERVER writes each interface followed by the coclasses whose default
//   interface it is, then the coclasses of other interfaces.
// - Members are in vtable order: member n of an interface is vtable slot 7 + n
//   (after the three IUnknown and four IDispatch slots); a property's get
//   comes before its put.
// - kind: method, propget, propput or propputref. returns: the type of the
//   result (the last parameter, flagged out and retval); absent when none.
// - Types: short, long, unsigned long, double, VARIANT_BOOL, BSTR, VARIANT,
//   IDispatch*, IUnknown*.
// - A parameter has a name (none for a put's value) and optional="true" when
//   a caller may leave it out.
// - flags are blank-separated words. Interfaces and coclasses (TYPEFLAG_*):
//   appobject cancreate licensed predeclid hidden control dual nonextensible
//   oleautomation restricted aggregatable replaceable dispatchable reversebind
//   proxy. Members (FUNCFLAG_*): restricted source bindable requestedit
//   displaybind defaultbind hidden usesgetlasterror defaultcollelem uidefault
//   nonbrowsable replaceable immediatebind. Unknown words are ignored.
// - version is "major.minor" in decimal; lcid and dispid are decimal; a
//   missing helpstring is empty. Unknown elements and attributes are ignored.
// - The base of every interface is IDispatch.
//
// Registration (RegisterTypeLib) writes under HKEY_CLASSES_ROOT, with <ver> the
// version as "<major>.<minor>" in hexadecimal (19.3 is "13.3") and <lcid> in
// hexadecimal:
//   TypeLib\{LIBID}\<ver>                    default: the library's help string
//   TypeLib\{LIBID}\<ver>\<lcid>\linux64     default: the path of the file holding the type library
//   TypeLib\{LIBID}\<ver>\FLAGS              default: "0"
//   TypeLib\{LIBID}\<ver>\HELPDIR            default: the help folder (the file's folder when none is given)
// and for each interface:
//   Interface\{IID}                          default: the interface name
//   Interface\{IID}\ProxyStubClsid32         default: {00020424-0000-0000-C000-000000000046}
//   Interface\{IID}\TypeLib                  default: {LIBID}; "Version": <ver>
// UnRegisterTypeLib removes the <ver> key (and the LIBID key when no other
// version is left) and the Interface keys that point at this library.
// ---------------------------------------------------------------------------

#include "comptr.h"
#include "interfaces.h"

#include <QByteArray>
#include <QString>

// Reads the type library of a server library (its ".typelib" section) or of a
// text file. TYPE_E_CANTLOADLIBRARY when the file is missing or holds no type
// library, TYPE_E_INVDATAREAD when the text is malformed; the error info says why.
PLATFORM_EXPORT HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** typeLib);
// Finds the registered path of the library and loads it. The version must match
// the major number and be at least the minor number; TYPE_E_LIBNOTREGISTERED
// when none matches.
PLATFORM_EXPORT HRESULT LoadRegTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid,
                                       ITypeLib** typeLib);
// Writes the keys above for a library loaded from `path`. `helpDir` may be null.
// TYPE_E_REGISTRYACCESS when the registry store cannot be written.
PLATFORM_EXPORT HRESULT RegisterTypeLib(ITypeLib* typeLib, LPCOLESTR path, LPCOLESTR helpDir);
PLATFORM_EXPORT HRESULT UnRegisterTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid,
                                          SYSKIND syskind);

namespace com {

inline constexpr char typeLibSectionName[] = ".typelib";

// The type library of the text format above. On failure returns the HRESULT
// and sets the thread's error info.
PLATFORM_EXPORT HRESULT loadTypeLibFromText(const QByteArray& text, ITypeLib** typeLib);

// The contents of one section of an ELF64 file. False with a message when the
// file cannot be read, is not a little-endian ELF64 file, is damaged, or has no
// such section.
PLATFORM_EXPORT bool readElfSection(const QString& path, const QByteArray& sectionName, QByteArray* contents,
                                    QString* error);

// The registry key name of a type-library version: "13.3" for 19.3.
PLATFORM_EXPORT QString typeLibVersionKey(std::uint16_t major, std::uint16_t minor);

// Convenience wrappers that throw ComError.
PLATFORM_EXPORT ComPtr<ITypeLib> loadTypeLib(const QString& path);
PLATFORM_EXPORT void registerTypeLib(ITypeLib* typeLib, const QString& path);
PLATFORM_EXPORT void unregisterTypeLib(ITypeLib* typeLib);

} // namespace com
