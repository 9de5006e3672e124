#!/usr/bin/env node
// Core script of the template: node tavrin.js <generation script>.
// Writes the output files the generation script lists into the project folder,
// appends each written file to Tavrin.log there, and prints its progress as a
// percentage between green colour codes. Only Node core modules are used.
//
// Knobs for testing the program's handling of failures (environment):
//   TAVRIN_CORE_FAULT=throw   throw an uncaught error before writing anything
//   TAVRIN_CORE_FAULT=exit    end silently with exit code 3
//   TAVRIN_CORE_SLEEP_MS=n    wait n ms before writing
"use strict";

const fs = require("fs");
const path = require("path");

const GREEN = "\x1b[32m";
const RESET = "\x1b[0m";

function progress(percent) {
  process.stdout.write(`${GREEN}${percent}%${RESET}\n`);
}

function escapeHtml(text) {
  return String(text)
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

// The target inside the project folder, or null when the path would leave it.
function confined(root, target) {
  const base = path.resolve(root);
  const full = path.resolve(base, target);
  const rel = path.relative(base, full);
  if (!rel || rel.startsWith("..") || path.isAbsolute(rel)) return null;
  return full;
}

function inputFor(field) {
  const tag = String(field.tag || "TEXT").toUpperCase();
  const name = escapeHtml(field.name);
  switch (tag) {
    case "TEXTAREA":
      return `<textarea name="${name}"></textarea>`;
    case "CHECKBOX":
      return `<input type="checkbox" name="${name}">`;
    case "SELECT":
      return `<select name="${name}"></select>`;
    case "FILE":
      return `<input type="file" name="${name}">`;
    case "HIDDEN":
      return `<input type="hidden" name="${name}">`;
    case "PASSWORD":
      return `<input type="password" name="${name}">`;
    default:
      return `<input type="text" name="${name}">`;
  }
}

// A calendar report shows its source's records as events; which source field is the title, the
// start and so on are the report's settings named "Calendar...Field" by the template's statement.
function calendarPage(object, item) {
  const settings = object.settings || {};
  const roles = Object.keys(settings)
    .filter((name) => /^Calendar\w*Field$/.test(name) && settings[name])
    .map((name) => ` data-${name.toLowerCase()}="${escapeHtml(settings[name])}"`)
    .join("");
  const lines = [];
  lines.push(`@* Calendar page of ${object.name} *@`);
  if (!item.skipHeaderFooter) lines.push(`@{ Layout = "_Layout"; }`);
  lines.push(`<h1>${escapeHtml(object.caption)}</h1>`);
  lines.push(`<div class="calendar" data-source="${escapeHtml(object.source || "")}"${roles}></div>`);
  return lines.join("\n") + "\n";
}

// A crosstab report: its row headings, then one column per value of the column heading field
// (cut by the interval of a date field), each intersection holding the summarised values.
function crosstabTable(object, lines) {
  const shape = object.crosstab;
  lines.push(`<table class="table crosstab">`);
  lines.push(`  <thead><tr>`);
  for (const row of shape.rows) lines.push(`    <th data-row="${escapeHtml(row)}">${escapeHtml(row)}</th>`);
  const column = shape.column || {};
  lines.push(
    `    <th data-column="${escapeHtml(column.name || "")}" data-interval="${escapeHtml(column.interval || "")}"></th>`
  );
  lines.push(`  </tr></thead>`);
  for (const value of shape.values)
    lines.push(`  <!-- value ${escapeHtml(value.type)}(${escapeHtml(value.field)}) -->`);
  lines.push(`</table>`);
}

// A dashboard: its reports and charts on one page in its layout, each in a box of its size.
function dashboardItems(object, lines) {
  const shape = object.dashboard;
  lines.push(`<div class="dashboard dashboard-${escapeHtml(shape.layout || "vertical")}">`);
  for (const item of shape.items) {
    const size = [item.width > 0 ? `width: ${item.width}px;` : "", item.height > 0 ? `height: ${item.height}px;` : ""]
      .filter(Boolean)
      .join(" ");
    const chart = item.chart ? ` data-chart="${escapeHtml(item.chart)}"` : "";
    lines.push(`  <div class="dashboard-item" data-type="${escapeHtml(item.type)}" data-table="${escapeHtml(item.table)}"${chart} style="${size}"></div>`);
  }
  lines.push(`</div>`);
}

function listPage(object, item) {
  if (object.reportType === "calendar") return calendarPage(object, item);
  const columns = object.fields.filter((f) => f.list);
  const lines = [];
  lines.push(`@* List page of ${object.name} *@`);
  if (!item.skipHeaderFooter) lines.push(`@{ Layout = "_Layout"; }`);
  lines.push(`<h1>${escapeHtml(object.caption)}</h1>`);
  if (object.crosstab) {
    crosstabTable(object, lines);
    return lines.join("\n") + "\n";
  }
  if (object.dashboard) {
    dashboardItems(object, lines);
    return lines.join("\n") + "\n";
  }
  lines.push(`<table class="table">`);
  lines.push(`  <thead><tr>`);
  for (const f of columns) lines.push(`    <th data-field="${escapeHtml(f.name)}">${escapeHtml(f.caption)}</th>`);
  lines.push(`  </tr></thead>`);
  lines.push(`</table>`);
  return lines.join("\n") + "\n";
}

function addEditPage(object, item) {
  const lines = [];
  lines.push(`@* Add/edit page of ${object.name} *@`);
  if (!item.skipHeaderFooter) lines.push(`@{ Layout = "_Layout"; }`);
  lines.push(`<h1>${escapeHtml(object.caption)}</h1>`);
  lines.push(`<form method="post">`);
  for (const f of object.fields) {
    if (!f.add && !f.edit) continue;
    const modes = [f.add ? "add" : "", f.edit ? "edit" : ""].filter(Boolean).join(" ");
    lines.push(`  <div class="mb-3" data-field="${escapeHtml(f.name)}" data-mode="${modes}">`);
    lines.push(`    <label>${escapeHtml(f.caption)}</label>`);
    lines.push(`    ${inputFor(f)}`);
    lines.push(`  </div>`);
  }
  lines.push(`</form>`);
  return lines.join("\n") + "\n";
}

function chartPage(object, item) {
  return `// Chart ${item.file} of ${object.name}\nexport const chart = ${JSON.stringify(item.id)};\n`;
}

function extensionsPart(work) {
  const lines = [];
  for (const sheet of work.styleSheets || []) lines.push(`<link rel="stylesheet" href="~/${escapeHtml(sheet)}">`);
  for (const script of work.javaScripts || []) lines.push(`<script src="~/${escapeHtml(script)}"></script>`);
  const settings = {};
  for (const extension of work.extensions) {
    settings[extension.name] = { project: extension.project, tables: extension.tables, fields: extension.fields };
  }
  // "<" escaped so that no value can end the script element, "@" so that the view engine reads no code.
  const json = JSON.stringify(settings).replace(/</g, "\\u003c").replace(/@/g, "\\u0040");
  lines.push(`<script>window.tavrinExtensions = ${json};</script>`);
  return lines.join("\n") + "\n";
}

function xmlAttribute(attributes, name) {
  const match = new RegExp(`\\b${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(attributes);
  if (!match) return "";
  return (match[1] !== undefined ? match[1] : match[2])
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, "&");
}

// The site's languages: the used language files of the working folder's "languages" folder (all
// selected ones of a multi-language site, else the default one) go to Languages/, with
// languages.json naming them, the default and the charset, and locales.json holding each used
// language's locale settings: the project's customisation, else the template's src/locales.json.
function writeLanguages(work, root, log) {
  const settings = work.languages;
  if (!settings) return;
  const working = process.cwd();
  const wanted = settings.multiLanguage ? settings.files || [] : [settings.defaultFile];
  const used = [];
  for (const file of wanted) {
    if (!file) continue;
    if (path.basename(file) !== file || !/\.xml$/i.test(file)) {
      console.log(`Error: ${file} is not the name of a language file; not written.`);
      continue;
    }
    let text;
    try {
      text = fs.readFileSync(path.join(working, "languages", file), "utf8");
    } catch (error) {
      console.log(`Error: language file ${file} cannot be read (${error.code || error.message}); not written.`);
      continue;
    }
    const element = /<vy-language\b([^>]*)>/.exec(text);
    if (!element) {
      console.log(`Error: ${file} is not a language file; not written.`);
      continue;
    }
    const target = confined(root, path.join("Languages", file));
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, text);
    log.push(target);
    used.push({ id: xmlAttribute(element[1], "id"), file, name: xmlAttribute(element[1], "name") });
  }
  if (!used.length) return;
  const wantedDefault = String(settings.defaultFile || "").toLowerCase();
  const chosen = used.find((language) => language.file.toLowerCase() === wantedDefault);
  let defaults = {};
  const localesFile = path.join(working, "src", "locales.json");
  if (fs.existsSync(localesFile)) {
    try {
      defaults = JSON.parse(fs.readFileSync(localesFile, "utf8"));
    } catch (error) {
      console.log(`Error: ${localesFile} cannot be read as JSON (${error.message}); no default locales.`);
    }
  }
  const customised = settings.locales || {};
  const locales = {};
  for (const language of used) {
    const own = Object.keys(customised).find((id) => id.toLowerCase() === language.id.toLowerCase());
    if (own !== undefined) {
      try {
        locales[language.id] = JSON.parse(customised[own]);
        continue;
      } catch (error) {
        console.log(`Error: the customised locale ${own} is not JSON; the template's is used.`);
      }
    }
    if (Object.prototype.hasOwnProperty.call(defaults, language.id)) locales[language.id] = defaults[language.id];
  }
  const config = {
    multiLanguage: Boolean(settings.multiLanguage),
    defaultLanguage: chosen ? chosen.id : used[0].id,
    charset: settings.charset || "utf-8",
    codePage: settings.codePage || 65001,
    languages: used,
  };
  for (const [name, content] of [
    ["languages.json", config],
    ["locales.json", locales],
  ]) {
    const target = confined(root, path.join("Languages", name));
    fs.writeFileSync(target, JSON.stringify(content, null, 2) + "\n");
    log.push(target);
  }
}

function main() {
  const scriptPath = process.argv[2];
  if (!scriptPath) {
    console.error("Error: no generation script given.");
    process.exit(2);
  }
  const fault = process.env.TAVRIN_CORE_FAULT || "";
  if (fault === "exit") process.exit(3);
  if (fault === "throw") throw new TypeError("Simulated failure of the core script");

  const work = require(path.resolve(scriptPath));
  const root = work.destination;
  const sleep = Number(process.env.TAVRIN_CORE_SLEEP_MS || 0);
  if (sleep > 0) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, sleep);

  console.log(`Generating ${work.items.length} file(s) into ${root}`);
  const log = [];
  let done = 0;
  let refused = 0;
  for (const item of work.items) {
    const target = confined(root, item.dest);
    if (!target) {
      console.log(`Error: ${item.dest} lies outside the project folder; not written.`);
      refused++;
      continue;
    }
    let content;
    const object = item.object ? work.objects[item.object] : null;
    if (item.page === "list") content = listPage(object, item);
    else if (item.page === "addedit") content = addEditPage(object, item);
    else if (item.page === "chart") content = chartPage(object, item);
    else content = fs.readFileSync(item.source);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, content);
    log.push(target);
    done++;
    console.log(`  ${item.file}`);
    progress(Math.floor((done * 100) / work.items.length));
  }
  // The launch settings give the site its local port: the project's, else 5000.
  const portText = String(work.httpSysPort || "").trim();
  const port = /^\d+$/.test(portText) && Number(portText) > 0 && Number(portText) <= 65535 ? Number(portText) : 5000;
  const launch = path.join(root, "Properties", "launchSettings.json");
  fs.mkdirSync(path.dirname(launch), { recursive: true });
  fs.writeFileSync(
    launch,
    JSON.stringify(
      { profiles: { [work.project || "site"]: { commandName: "Project", applicationUrl: `http://localhost:${port}` } } },
      null,
      2
    ) + "\n"
  );
  log.push(launch);
  // The layout's part for the extensions: the project's style sheets and scripts, and the settings of the
  // enabled extensions for the pages' scripts to read.
  if (Array.isArray(work.extensions)) {
    const part = path.join(root, "Views", "Shared", "_Extensions.cshtml");
    fs.mkdirSync(path.dirname(part), { recursive: true });
    fs.writeFileSync(part, extensionsPart(work));
    log.push(part);
  }
  writeLanguages(work, root, log);
  // Absolute paths, one a line: clearing the folder later removes exactly these.
  if (log.length) fs.appendFileSync(path.join(root, "Tavrin.log"), log.join("\n") + "\n");
  if (work.items.length === 0) progress(100);
  console.log(`${done} file(s) written${refused ? `, ${refused} refused` : ""}.`);
}

main();
