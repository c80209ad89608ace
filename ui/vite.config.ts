// Build and test settings of the page. The build must give exactly the files
// the program embeds: index.html, one script, one style sheet and the Inter
// fonts, all under /assets/ with content-hashed names and nothing inlined.
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  publicDir: false,
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    target: 'es2022',
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'test/**/*.test.ts'],
    setupFiles: ['src/testing/setup.ts'],
    clearMocks: true,
    restoreMocks: true,
  },
});
