// @vitest-environment node
// The page build must give exactly the 45 files the program embeds. The
// folder comes from TELLAVOR_PAGE_DIST (the CMake build's output); without it
// the test builds the page into a scratch folder of its own.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const SUBSETS = ['cyrillic-ext', 'cyrillic', 'greek-ext', 'greek', 'vietnamese', 'latin-ext', 'latin'];
const WEIGHTS = [400, 500, 600];
const HASH = '[A-Za-z0-9_-]{8}';

let dist = '';
let scratch: string | null = null;

function listFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((entry) => {
    const path = join(dir, entry);
    return statSync(path).isDirectory() ? listFiles(path) : [relative(dist, path)];
  });
}

beforeAll(async () => {
  const given = process.env.TELLAVOR_PAGE_DIST;
  if (given) {
    dist = given;
    return;
  }
  scratch = mkdtempSync(join(tmpdir(), 'tellavor-page-'));
  dist = scratch;
  const { build } = await import('vite');
  await build({ root: join(__dirname, '..'), logLevel: 'silent', build: { outDir: dist, emptyOutDir: true } });
}, 60_000);

afterAll(() => {
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

describe('page build output', () => {
  it('holds index.html, one script, one style sheet and 42 font files', () => {
    const files = listFiles(dist).sort();
    expect(files).toHaveLength(45);
    const rest = files.filter((f) => f !== 'index.html');
    expect(rest.length).toBe(44);
    expect(rest.filter((f) => new RegExp(`^assets/[\\w-]+-${HASH}\\.js$`).test(f))).toHaveLength(1);
    expect(rest.filter((f) => new RegExp(`^assets/[\\w-]+-${HASH}\\.css$`).test(f))).toHaveLength(1);
    const fonts = rest.filter((f) => /\.woff2?$/.test(f)).map((f) => f.replace(new RegExp(`-${HASH}(?=\\.woff2?$)`), ''));
    const expected = WEIGHTS.flatMap((w) =>
      SUBSETS.flatMap((s) => [`assets/inter-${s}-${w}-normal.woff2`, `assets/inter-${s}-${w}-normal.woff`]),
    );
    expect(fonts.sort()).toEqual(expected.sort());
  });

  it('loads the script as a module and the style sheet from /assets/', () => {
    const html = readFileSync(join(dist, 'index.html'), 'utf8');
    expect(html).toMatch(/<html lang="ru">/);
    expect(html).toMatch(/<meta charset="UTF-8"/);
    expect(html).toMatch(/<meta name="viewport" content="width=device-width, initial-scale=1.0"/);
    expect(html).toMatch(/<title>Tellavor<\/title>/);
    expect(html.match(/<script /g)).toHaveLength(1);
    expect(html).toMatch(new RegExp(`<script type="module"[^>]* src="/assets/[\\w-]+-${HASH}\\.js"></script>`));
    expect(html.match(/<link /g)).toHaveLength(1);
    expect(html).toMatch(new RegExp(`<link rel="stylesheet"[^>]* href="/assets/[\\w-]+-${HASH}\\.css">`));
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
  });

  it('declares 21 swap faces, woff2 first, with nothing from outside', () => {
    const css = listFiles(dist).find((f) => f.endsWith('.css'))!;
    const text = readFileSync(join(dist, css), 'utf8');
    const faces = text.match(/@font-face\{[^}]*\}/g) ?? [];
    expect(faces).toHaveLength(21);
    for (const face of faces) {
      expect(face).toMatch(/font-display:swap/);
      expect(face).toMatch(/font-style:normal/);
      expect(face).toMatch(/src:url\(\/assets\/[^)]+\.woff2\)\s*format\("woff2"\),\s*url\(\/assets\/[^)]+\.woff\)\s*format\("woff"\)/);
      expect(face).toMatch(/unicode-range:/);
    }
    expect(text).toMatch(/unicode-range:U\+301,U\+400-45F,U\+490-491,U\+4B0-4B1,U\+2116[;}]/i);
    expect(text).not.toMatch(/url\((?!\/assets\/)/);
    expect(text).not.toMatch(/data:/);
  });
});
