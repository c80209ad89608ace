// Vitest set-up: the DOM matchers (toBeVisible, toHaveTextContent, ...).
import '@testing-library/jest-dom/vitest';
