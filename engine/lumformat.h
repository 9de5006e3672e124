#pragma once
// The project file (.lum): an XML document with one element per object and the catalogue's
// properties as attributes.
//
//   <Project FormatVersion="1" AppRelatedProject="..." ProjName="..." ...>   project properties
//     <ProjectVariables GenAll="True" ...>                                     catalogue variables
//       <Variable Name="..." Value="..."/>                                     free variables
//     <Database DBName="..." DBPwd="$sealed1$...">
//       <Table TblName="..." ...>
//         <Setting Name="..." Value="..."/>                                    free settings
//         <Field FldName="..." .../>   <Chart ChartName="..." .../>   <Dashboard .../>
//     <LinkDatabase DBID="..." .../>
//     <MasterDetail MasterTable="..." DetailTable="..."><FieldPair Master="..." Detail="..."/>
//     <Menu .../>  <Script .../>  <Extension .../>
//     <ExtensionAttribute Level="..." Extension="..." Table="..." Object="..." Name="..." Type="..."
//     Value="..."/> <Phrase Kind="..." Lang="..." Table="..." Object="..." Attribute="..." Text="..."/>
//     <Locale Id="..." Json="..."/>
//
// Only values that differ from the catalogue default are written, in catalogue order, and objects in
// collection order, so the same project always gives the same bytes. Attribute values keep their
// exact text: line breaks and tabs are written as character references; a value holding characters
// XML cannot carry is written base64-encoded (UTF-8) under the property name followed by ".b64".
// Secrets are sealed (secretcipher.h); a secret that could not be opened when the file was read is
// written back as it was, so that it is not lost. Computed and run-time properties are never written.
//
// Reading is strict: a wrong root element, a newer format version, an unknown element or attribute,
// a value that does not suit its property's type or a repeated name is an error, reported with its
// line and column, and nothing of the file is taken.

#include "secretcipher.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <memory>
#include <optional>
#include <vector>

namespace qelvo {

class FENProject;
class SecretKeyProvider;

inline constexpr int lumFormatVersion = 1;

// An XML writer for the engine's documents (deterministic, indented, UTF-8).
class LumXmlWriter
{
public:
    LumXmlWriter();
    void startDocument(const QString& rootName);
    void startElement(const QString& name);
    // Writes name="value", or name.b64="..." when the value holds characters XML cannot carry.
    void attribute(const QString& name, const QString& value);
    void endElement();
    void endDocument();
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
    QXmlStreamWriter m_writer;
};

// Writes to a temporary file in the same folder and renames it over the target, so that a failed
// write leaves the old file as it was.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error);

struct LumReadResult
{
    std::shared_ptr<FENProject> project; // null on failure
    QString error;
    QStringList unopenedSecrets; // properties whose sealed value no key on this computer opens
};

namespace LumFormat {

// Serialises the project; secrets are sealed with the key for projectFile. With settingsOnly, only
// the project's own settings and variables are written, without identity values and secrets (the
// defaults of new projects).
bool write(const FENProject& project, SecretKeyProvider& keys, const QString& projectFile, bool settingsOnly,
           QByteArray* out, QString* error);
LumReadResult read(const QByteArray& data, SecretKeyProvider& keys, const QString& projectFile);

// The two ways read() takes, apart, so that tests can hold them side by side. readQuick uses the
// quick reader of the subset of XML the writer produces and gives no result for a file it declines
// or that fails; readFull uses the general XML reader and gives every refusal with its message.
// read() is readQuick, else readFull. openingKeys, when given, keeps the keys that open the
// project's secrets from the first reading for the second.
std::optional<LumReadResult> readQuick(const QByteArray& data, SecretKeyProvider& keys,
                                       const QString& projectFile,
                                       std::optional<std::vector<SecretKey>>* openingKeys = nullptr);
LumReadResult readFull(const QByteArray& data, SecretKeyProvider& keys, const QString& projectFile,
                       std::optional<std::vector<SecretKey>>* openingKeys = nullptr);

} // namespace LumFormat

} // namespace qelvo
