// Renders the HTML tab's sample page from the project's presentation settings:
// reads temp/project.json, writes temp/vy.html and temp/vy.css, or temp/error.log
// when the page cannot be made. Run with the working folder as current folder.
'use strict';
const fs = require('fs');
const path = require('path');

const temp = path.join('themes', 'preview', 'temp');

function escapeHtml(text) {
  return String(text ?? '').replace(/[&<>"']/g, c => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c]));
}

// A value for a CSS declaration: no characters that end the declaration or the block.
function cssValue(text) {
  return String(text ?? '').replace(/[;{}<>]/g, '').trim();
}

function decimal(text, separator) {
  const value = parseFloat(String(text ?? '').replace(separator || '.', '.').replace(',', '.'));
  return Number.isFinite(value) && value > 0 && value < 7 ? value : 0.875;
}

try {
  if (process.env.TAVRIN_PREVIEW_FAULT)
    throw new Error(process.env.TAVRIN_PREVIEW_FAULT);
  const json = JSON.parse(fs.readFileSync(path.join(temp, 'project.json'), 'utf8'));
  const project = json.Project || {};
  const vars = json.Variables || {};
  const theme = Object.keys(vars).filter(name => name.startsWith('Theme') && String(vars[name]).trim() !== '');
  const root = theme.map(name => `  --${name.replace(/^Theme/, '').replace(/([a-z0-9])([A-Z])/g, '$1-$2').toLowerCase()}: ${cssValue(vars[name])};`);
  const font = cssValue(project.BodyFont) || 'system-ui, sans-serif';
  const size = decimal(project.BodySize, vars.DecimalSeparator);
  const system = [
    '/*BEGIN_SYSTEM_STYLES*/',
    ':root {', ...root, '}',
    `body { font-family: ${font}; font-size: ${size}rem; color: var(--body-color, #212529); background: var(--body-bg, #fff); }`,
    '.navbar { background: var(--primary, #0d6efd); color: #fff; padding: .5rem 1rem; }',
    '.footer { border-top: 1px solid #ccc; margin-top: 2rem; padding: .5rem 1rem; }',
    '/*END_SYSTEM_STYLES*/',
  ].join('\n');
  const user = ['/*BEGIN_USER_STYLES*/', String(project.CssStyles ?? ''), '/*END_USER_STYLES*/'].join('\n');
  fs.writeFileSync(path.join(temp, 'vy.css'), system + '\n' + user + '\n');
  const charset = escapeHtml(project.CharSet || 'utf-8');
  const html = `<!DOCTYPE html>
<html>
<head>
<meta charset="${charset}">
<title>${escapeHtml(project.BodyTitle)}</title>
<link rel="stylesheet" href="../bootstrap-reboot.min.css">
<link rel="stylesheet" href="vy.css">
</head>
<body>
<nav class="navbar"><a class="brand" href="${escapeHtml(project.BrandHref || '#')}">${escapeHtml(project.HeaderLogo || project.BodyTitle || 'Brand')}</a></nav>
<main style="padding: 1rem">
<h1>${escapeHtml(project.BodyTitle || 'Sample page')}</h1>
<p>The quick brown fox jumps over the lazy dog.</p>
<table><thead><tr><th>Name</th><th>Value</th></tr></thead><tbody><tr><td>First</td><td>1</td></tr><tr><td>Second</td><td>2</td></tr></tbody></table>
</main>
<div class="footer">${escapeHtml(project.FooterText)}</div>
</body>
</html>
`;
  fs.writeFileSync(path.join(temp, 'vy.html'), html);
} catch (error) {
  fs.mkdirSync(temp, {recursive: true});
  fs.writeFileSync(path.join(temp, 'error.log'), String(error && error.message ? error.message : error));
}
